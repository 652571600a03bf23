#include "Tessary/features/onboarding/WelcomeSignUpStore.h"

#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/account/SignInIdentifier.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/FailureText.h"

namespace tessary {

WelcomeSignUpStore::WelcomeSignUpStore(AccountScreenServices services, OnboardingPath* path, QObject* parent)
    : QObject(parent), services_(std::make_unique<AccountScreenServices>(std::move(services))), path_(path)
{
}

WelcomeSignUpStore::~WelcomeSignUpStore() = default;

bool WelcomeSignUpStore::hasInput() const
{
    return !trimmedIdentifierText(identifier_).isEmpty();
}

std::optional<QString> WelcomeSignUpStore::normalizedNumber() const
{
    return normalizedPhoneNumber(identifier_);
}

std::optional<QString> WelcomeSignUpStore::messageText() const
{
    return APIErrorMessage::text(errorMessage_);
}

WelcomeSignUpStore::Border WelcomeSignUpStore::border() const
{
    if (errorMessage_)
        return Border::destructive;
    return identifierFocused_ ? Border::accent : Border::separator;
}

void WelcomeSignUpStore::setIdentifier(const QString& text)
{
    if (text == identifier_)
        return;
    identifier_ = text;
    // Only the validation message goes by itself once the number is right; a request error stays.
    if (errorMessage_ == QLatin1StringView(validationMessage) && normalizedNumber())
        errorMessage_.reset();
    emit changed();
}

void WelcomeSignUpStore::setIdentifierFocused(bool focused)
{
    if (focused == identifierFocused_)
        return;
    identifierFocused_ = focused;
    if (!focused)
        validatePhoneNumber(false, false);
    emit changed();
}

bool WelcomeSignUpStore::validatePhoneNumber(bool includeEmpty, bool showAlert)
{
    if (normalizedNumber()) {
        if (errorMessage_ == QLatin1StringView(validationMessage)) {
            errorMessage_.reset();
            emit changed();
        }
        return true;
    }
    if (includeEmpty || hasInput()) {
        errorMessage_ = QString::fromLatin1(validationMessage);
        if (showAlert)
            showPhoneValidationAlert_ = true;
        emit changed();
    }
    return false;
}

void WelcomeSignUpStore::dismissAlert()
{
    showPhoneValidationAlert_ = false;
    emit changed();
}

void WelcomeSignUpStore::sendCode(bool showAlert)
{
    if (isLoading_ || !validatePhoneNumber(true, showAlert))
        return;
    Analytics::capture(AnalyticsEventName::send_code_tapped,
                       {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("welcome_sign_up"))},
                        {AnalyticsPropertyKey::authMethod, AnalyticsValue::fromString(QStringLiteral("phone"))}});
    isLoading_ = true;
    errorMessage_.reset();
    const QString number = normalizedNumber().value_or(identifier_);
    if (services_->appState)
        services_->appState->setPendingAuthIdentifier(AuthIdentifierType::phone, number);
    emit changed();
    request(this, services_->accounts, number);
}

QCoro::Task<> WelcomeSignUpStore::request(WelcomeSignUpStore* self, AccountClient* accounts, QString phone)
{
    // The screen went away meanwhile: there is nothing left to show the outcome on.
    auto guard = GenerationGuard(self, {});
    auto sending = accounts->sendCode(AuthSendCodeRequest::withPhone(phone));
    auto sent = co_await guardedAwait(std::move(guard), std::move(sending));
    if (!sent)
        co_return;
    if (sent.failed())
        self->errorMessage_ = localizedFailure(sent.failure());
    else if (self->path_)
        self->path_->append(OnboardingRoute::verify);
    self->isLoading_ = false;
    emit self->changed();
}

} // namespace tessary
