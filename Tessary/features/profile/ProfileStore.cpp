#include "Tessary/features/profile/ProfileStore.h"

#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/FailureText.h"

namespace tessary {

ProfileStore::ProfileStore(AccountScreenServices services, QObject* parent)
    : ChangeNotifier(parent), services_(std::make_unique<AccountScreenServices>(std::move(services)))
{
    // Signed out or another account meanwhile: the answer belongs to an account that is no longer here.
    // The outcome of the deletion is shown only to the session that asked.
    deletion_.account(sessionOf(*services_));
    // Loads are not ordered against one another: the first to end, whatever became of it, ends the
    // loading, while the newest one's answer stands.
    read_.account(sessionOf(*services_))
        .onFailure([](const std::exception_ptr& failure) { return std::optional<QString>(localizedFailure(failure)); })
        .endBusyOnFirstAnswer();
}

ProfileStore::~ProfileStore() = default;

std::optional<QString> ProfileStore::token() const
{
    return services_->appState ? services_->appState->token() : std::nullopt;
}

ProfileStore::FirstSection ProfileStore::firstSection() const
{
    if (isLoading() && !profile_)
        return FirstSection::loading;
    return profile_ ? FirstSection::contact : FirstSection::none;
}

bool ProfileStore::deletionVisible() const
{
    return token().has_value() && firstSection() != FirstSection::loading;
}

bool ProfileStore::isChange(IdentifierType type) const
{
    if (!profile_)
        return false;
    return (type == IdentifierType::email ? profile_->email : profile_->phone).has_value();
}

ProfileStore::Row ProfileStore::row(IdentifierType type) const
{
    Row row;
    row.title = type == IdentifierType::email ? QStringLiteral("Email") : QStringLiteral("Phone");
    const std::optional<QString> value =
        profile_ ? (type == IdentifierType::email ? profile_->email : profile_->phone) : std::nullopt;
    if (!value) {
        row.value = QStringLiteral("Add");
        row.add = true;
    } else {
        row.value = type == IdentifierType::phone ? formatUSPhone(*value) : *value;
    }
    return row;
}

// The profile, its e-mail address kept by the state for as long as the session that asked is signed in,
// whether or not the screen is still there.
QCoro::Task<ProfileResponse> ProfileStore::readProfile(AccountScreenServices services, QString token)
{
    auto session = GenerationGuard(services.appState, {}).account(sessionOf(services));
    ProfileResponse answer = co_await services.accounts->profile(token);
    if (session && !answer.email.value_or(QString()).isEmpty())
        services.appState->storeEmail(*answer.email);
    co_return answer;
}

QCoro::Task<> ProfileStore::loadProfile()
{
    const std::optional<QString> token = this->token();
    if (!token)
        co_return;
    auto reading = readProfile(*services_, *token);
    co_await read_.run(std::move(reading), {}, [this](ProfileResponse& answer) { profile_ = std::move(answer); });
}

void ProfileStore::openIdentifierSheet(IdentifierType type)
{
    sheet_ = type;
    emit changed();
}

void ProfileStore::sheetClosed()
{
    if (!sheet_)
        return;
    sheet_.reset();
    if (services_->appState)
        services_->appState->setCurrentAnalyticsScreen(AnalyticsScreen::profile);
    emit changed();
    loadProfile();
}

void ProfileStore::tapDeleteAccount()
{
    read_.setError(std::nullopt);
    confirmingDeletion_ = true;
    emit changed();
}

void ProfileStore::cancelDeletion()
{
    confirmingDeletion_ = false;
    emit changed();
}

void ProfileStore::confirmDeletion()
{
    confirmingDeletion_ = false;
    emit changed();
    deleteAccount();
}

// Deletes the account and signs it out once the backend confirms it, whether or not the screen is still
// there; a session that replaced it meanwhile stays.
QCoro::Task<bool> ProfileStore::deleteAndSignOut(AccountScreenServices services, QString token)
{
    auto session = GenerationGuard(services.appState, {}).account(sessionOf(services));
    const DeleteAccountResponse answer = co_await services.accounts->deleteAccount(token);
    const bool confirmed = answer.ok && answer.deleted;
    if (confirmed && session)
        services.appState->signOut();
    co_return confirmed;
}

QCoro::Task<> ProfileStore::deleteAccount()
{
    if (isDeletingAccount())
        co_return;
    Analytics::capture(AnalyticsEventName::delete_account_tapped,
                       {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("profile"))}});
    const std::optional<QString> token = this->token();
    if (!token) {
        read_.setError(QString::fromLatin1(signInAgainText));
        co_return;
    }
    auto deleting = deleteAndSignOut(*services_, *token);
    co_await deletion_.run(
        std::move(deleting), {},
        [this](bool confirmed) {
            if (!confirmed)
                read_.setError(QString::fromLatin1(notConfirmedText));
        },
        [this](const std::exception_ptr& failure) {
            read_.setError(localizedFailure(failure));
            return std::optional<QString>();
        });
}

} // namespace tessary
