#include "Tessary/features/onboarding/VerifyCodeStore.h"

#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/account/OneTimeCode.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/FailureText.h"

namespace tessary {

namespace {

Analytics::Properties tapProperties()
{
    return {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("verify_code"))},
            {AnalyticsPropertyKey::authMethod, AnalyticsValue::fromString(QStringLiteral("phone"))}};
}

} // namespace

VerifyCodeStore::VerifyCodeStore(AccountScreenServices services, OnboardingPath* path, QObject* parent)
    : ChangeNotifier(parent), services_(std::make_unique<AccountScreenServices>(std::move(services))), path_(path)
{
    read_.onFailure(
        [](const std::exception_ptr& failure) { return std::optional<QString>(localizedFailure(failure)); });
    cooldown_ = new OTPResendCooldownTimer(*services_->clock, this);
    connect(cooldown_, &OTPResendCooldownTimer::changed, this, &VerifyCodeStore::changed);
}

VerifyCodeStore::~VerifyCodeStore() = default;

QString VerifyCodeStore::pendingPhone() const
{
    return services_->appState ? services_->appState->pendingAuthIdentifier() : QString();
}

QString VerifyCodeStore::subtitle() const
{
    return QStringLiteral("Enter the code we sent to\n") + formatUSPhone(pendingPhone());
}

bool VerifyCodeStore::verifyEnabled() const
{
    return code_.size() == oneTimeCodeLength && !isLoading();
}

bool VerifyCodeStore::resendEnabled() const
{
    return !isLoading() && !cooldown_->waiting();
}

std::optional<QString> VerifyCodeStore::errorText() const
{
    return APIErrorMessage::text(errorMessage());
}

void VerifyCodeStore::setCode(const QString& code)
{
    if (code == code_)
        return;
    code_ = code;
    emit changed();
    if (code_.size() == oneTimeCodeLength)
        submitCode();
}

void VerifyCodeStore::appeared()
{
    if (didStartInitialResendCooldown_)
        return;
    // The code was sent just before this screen came: the first resend waits from now.
    didStartInitialResendCooldown_ = true;
    cooldown_->start();
}

void VerifyCodeStore::submitCode()
{
    if (code_.size() != oneTimeCodeLength || isLoading())
        return;
    Analytics::capture(AnalyticsEventName::verify_code_tapped, tapProperties());
    resendMessage_.reset();
    auto signingIn = signIn(*services_, path_, pendingPhone(), code_);
    read_.run(std::move(signingIn), {}, [] {});
}

// Verifies the code and stores the sign-in, whether or not the screen that asked is still there: storing
// the token sends the window to the access check, which takes the flow away.
QCoro::Task<> VerifyCodeStore::signIn(AccountScreenServices services, QPointer<OnboardingPath> path, QString phone,
                                      QString code)
{
    const AuthVerifyResponse answer = co_await services.accounts->verifyPhone(phone, code);
    if (AppState* state = services.appState) {
        state->storeUserID(answer.user_id);
        state->updateToken(answer.token);
    }
    Analytics::identify(answer.user_id);
    const NotificationStatus status =
        services.permission ? services.permission->status() : NotificationStatus::notDetermined;
    if (status == NotificationStatus::notDetermined) {
        if (path)
            path->append(OnboardingRoute::notifications);
    } else if (AppState* state = services.appState) {
        state->completeSignIn(answer.token);
    }
}

void VerifyCodeStore::resendCode()
{
    if (isLoading() || cooldown_->waiting())
        return;
    Analytics::capture(AnalyticsEventName::resend_code_tapped, tapProperties());
    resendMessage_.reset();
    auto sending = services_->accounts->sendCode(AuthSendCodeRequest::withPhone(pendingPhone()));
    read_.run(std::move(sending), {}, [this](const AuthSendCodeResponse&) {
        cooldown_->start();
        resendMessage_ = QStringLiteral("Code sent. Check your messages.");
    });
}

} // namespace tessary
