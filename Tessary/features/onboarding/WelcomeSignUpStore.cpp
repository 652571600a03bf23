/*
 * Keeps the text of the phone field and derives from it the border, the error line, the alert flag
 * and the request for a code. The setters change the state and then emit changed, so a listener
 * can read the getters again. Validation and the request share the one error slot in read_, which
 * is why an error is compared with validationMessage before it is cleared. sendCode validates,
 * records the number in the app state, runs the request and on success appends the verify route.
 */
#include "Tessary/features/onboarding/WelcomeSignUpStore.h"

#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/account/SignInIdentifier.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/FailureText.h"

namespace tessary {

WelcomeSignUpStore::WelcomeSignUpStore(AccountScreenServices services, OnboardingPath* path, QObject* parent)
    : ChangeNotifier(parent), services_(std::make_unique<AccountScreenServices>(std::move(services))), path_(path)
{
    read_.onFailure(
        [](const std::exception_ptr& failure) { return std::optional<QString>(localizedFailure(failure)); });
}

// Defined here because the header only declares AccountScreenServices, and the unique_ptr needs
// the full type to delete it.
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
    return APIErrorMessage::text(errorMessage());
}

WelcomeSignUpStore::Border WelcomeSignUpStore::border() const
{
    // An error wins over focus, so a focused field with an error is still destructive.
    if (errorMessage())
        return Border::destructive;
    return identifierFocused_ ? Border::accent : Border::separator;
}

void WelcomeSignUpStore::setIdentifier(const QString& text)
{
    if (text == identifier_)
        return;
    identifier_ = text;
    // Only the validation message goes by itself once the number is right; a request error stays.
    if (errorMessage() == QLatin1StringView(validationMessage) && normalizedNumber())
        read_.setError(std::nullopt);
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

// Returns true only for a number that normalises. Empty input with includeEmpty false returns
// false silently, so leaving an untouched field shows no error.
bool WelcomeSignUpStore::validatePhoneNumber(bool includeEmpty, bool showAlert)
{
    if (normalizedNumber()) {
        if (errorMessage() == QLatin1StringView(validationMessage))
            read_.setError(std::nullopt);
        return true;
    }
    if (includeEmpty || hasInput()) {
        // Set before changed goes out, so a slot that reads the store finds the flag and the
        // message together.
        if (showAlert)
            showPhoneValidationAlert_ = true;
        read_.setError(QString::fromLatin1(validationMessage));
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
    // The loading check comes first, so a second tap during a request neither validates again nor
    // sends another code.
    if (isLoading() || !validatePhoneNumber(true, showAlert))
        return;
    Analytics::capture(AnalyticsEventName::send_code_tapped,
                       {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("welcome_sign_up"))},
                        {AnalyticsPropertyKey::authMethod, AnalyticsValue::fromString(QStringLiteral("phone"))}});
    const QString number = normalizedNumber().value_or(identifier_);
    // Recorded before the request starts, so the number stays pending even if the request fails.
    if (services_->appState)
        services_->appState->setPendingAuthIdentifier(AuthIdentifierType::phone, number);
    // The screen went away meanwhile: there is nothing left to show the outcome on.
    auto sending = services_->accounts->sendCode(AuthSendCodeRequest::withPhone(number));
    read_.run(std::move(sending), {}, [this](const AuthSendCodeResponse&) {
        if (path_)
            path_->append(OnboardingRoute::verify);
    });
}

} // namespace tessary
