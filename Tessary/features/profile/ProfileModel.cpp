/*
 * Holds what the profile page shows and carries out loading and account deletion. Both requests
 * follow one pattern: the token is remembered at the start, and after the wait it is compared with
 * the current one before the session is touched. QPointers to the model and AppState tell which of
 * them still exists, since the page may close first. Closing the identifier sheet loads the
 * profile again.
 */
#include "Tessary/features/profile/ProfileModel.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/RequestOutcome.h"

namespace tessary {

ProfileModel::ProfileModel(AccountScreenServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

std::optional<QString> ProfileModel::token() const
{
    return services_.appState ? services_.appState->token() : std::nullopt;
}

ProfileModel::FirstSection ProfileModel::firstSection() const
{
    // Loading is shown only while there is no profile yet; a later reload keeps the contact rows
    // in place. If the first load fails, the section is none.
    if (isLoading_ && !profile_)
        return FirstSection::loading;
    return profile_ ? FirstSection::contact : FirstSection::none;
}

bool ProfileModel::deletionVisible() const
{
    // Deletion stays available when the profile could not be loaded, as it needs only a token.
    return token().has_value() && firstSection() != FirstSection::loading;
}

bool ProfileModel::isChange(IdentifierType type) const
{
    if (!profile_)
        return false;
    return (type == IdentifierType::email ? profile_->email : profile_->phone).has_value();
}

ProfileModel::Row ProfileModel::row(IdentifierType type) const
{
    Row row;
    row.title = type == IdentifierType::email ? QStringLiteral("Email") : QStringLiteral("Phone");
    const std::optional<QString> value =
        profile_ ? (type == IdentifierType::email ? profile_->email : profile_->phone) : std::nullopt;
    // A missing value turns the row into an offer: no phone on the profile gives the text "Add"
    // with add set, while a stored number is shown formatted.
    if (!value) {
        row.value = QStringLiteral("Add");
        row.add = true;
    } else {
        row.value = type == IdentifierType::phone ? formatUSPhone(*value) : *value;
    }
    return row;
}

QCoro::Task<> ProfileModel::loadProfile()
{
    const std::optional<QString> token = this->token();
    if (!token)
        co_return;
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    QPointer<ProfileModel> self(this);
    QPointer<AppState> state = services_.appState;
    const auto outcome = co_await outcomeOf(services_.accounts->profile(*token));
    const std::optional<ProfileResponse>& answer = outcome.answer;
    // Signed out or another account meanwhile: the answer belongs to an account that is no longer here.
    const bool current = state && state->token() == token;
    // Comes before the test of self because the session can use the address even if the page has
    // closed. An empty address is not stored.
    if (answer && current && !answer->email.value_or(QString()).isEmpty())
        state->storeEmail(*answer->email);
    if (!self)
        co_return;
    // An answer for a replaced session changes neither the profile nor the error; only the loading
    // ends. For the current session, a failure keeps the profile loaded earlier.
    if (current) {
        if (answer)
            profile_ = answer;
        else
            errorMessage_ = outcome.failure;
    }
    isLoading_ = false;
    emit changed();
}

void ProfileModel::openIdentifierSheet(IdentifierType type)
{
    sheet_ = type;
    emit changed();
}

void ProfileModel::sheetClosed()
{
    // A repeated close report stops here and causes no second load.
    if (!sheet_)
        return;
    sheet_.reset();
    if (services_.appState)
        services_.appState->setCurrentAnalyticsScreen(AnalyticsScreen::profile);
    emit changed();
    // Reloads however the sheet was closed, as the model is not told here whether an identifier
    // was verified.
    loadProfile();
}

void ProfileModel::tapDeleteAccount()
{
    errorMessage_.reset();
    confirmingDeletion_ = true;
    emit changed();
}

void ProfileModel::cancelDeletion()
{
    confirmingDeletion_ = false;
    emit changed();
}

void ProfileModel::confirmDeletion()
{
    confirmingDeletion_ = false;
    emit changed();
    deleteAccount();
}

QCoro::Task<> ProfileModel::deleteAccount()
{
    if (isDeletingAccount_)
        co_return;
    // Captured before the token is checked, so an attempt without a session is counted too.
    Analytics::capture(AnalyticsEventName::delete_account_tapped,
                       {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("profile"))}});
    const std::optional<QString> token = this->token();
    if (!token) {
        errorMessage_ = QString::fromLatin1(signInAgainText);
        emit changed();
        co_return;
    }
    isDeletingAccount_ = true;
    emit changed();
    QPointer<ProfileModel> self(this);
    QPointer<AppState> state = services_.appState;
    const auto outcome = co_await outcomeOf(services_.accounts->deleteAccount(*token));
    const std::optional<DeleteAccountResponse>& answer = outcome.answer;
    // Both flags are required. An answer with ok true and deleted false leaves the user signed in
    // and shows notConfirmedText; without an answer the request's own failure text is shown.
    const bool confirmed = answer && answer->ok && answer->deleted;
    // Only the account that was deleted is signed out; a session that replaced it meanwhile stays.
    if (confirmed && state && state->token() == token)
        state->signOut();
    // Tested after signOut(), which can lead to this page being closed and the model destroyed.
    if (!self)
        co_return;
    if (!confirmed)
        errorMessage_ = answer ? QString::fromLatin1(notConfirmedText) : outcome.failure;
    isDeletingAccount_ = false;
    emit changed();
}

} // namespace tessary
