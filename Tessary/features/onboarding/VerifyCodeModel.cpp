#include "Tessary/features/onboarding/VerifyCodeModel.h"

#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/account/OneTimeCode.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/RequestOutcome.h"

namespace tessary {

namespace {

Analytics::Properties tapProperties()
{
    return {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("verify_code"))},
            {AnalyticsPropertyKey::authMethod, AnalyticsValue::fromString(QStringLiteral("phone"))}};
}

} // namespace

VerifyCodeModel::VerifyCodeModel(AccountScreenServices services, OnboardingPath* path, QObject* parent)
    : QObject(parent), services_(std::move(services)), path_(path)
{
    cooldown_ = new OTPResendCooldownTimer(*services_.clock, this);
    connect(cooldown_, &OTPResendCooldownTimer::changed, this, &VerifyCodeModel::changed);
}

QString VerifyCodeModel::pendingPhone() const
{
    return services_.appState ? services_.appState->pendingAuthIdentifier() : QString();
}

QString VerifyCodeModel::subtitle() const
{
    return QStringLiteral("Enter the code we sent to\n") + formatUSPhone(pendingPhone());
}

bool VerifyCodeModel::verifyEnabled() const
{
    return code_.size() == oneTimeCodeLength && !isLoading_;
}

bool VerifyCodeModel::resendEnabled() const
{
    return !isLoading_ && !cooldown_->waiting();
}

std::optional<QString> VerifyCodeModel::errorText() const
{
    return APIErrorMessage::text(errorMessage_);
}

void VerifyCodeModel::setCode(const QString& code)
{
    if (code == code_)
        return;
    code_ = code;
    emit changed();
    if (code_.size() == oneTimeCodeLength)
        submitCode();
}

void VerifyCodeModel::appeared()
{
    if (didStartInitialResendCooldown_)
        return;
    // The code was sent just before this screen came: the first resend waits from now.
    didStartInitialResendCooldown_ = true;
    cooldown_->start();
}

void VerifyCodeModel::submitCode()
{
    if (code_.size() != oneTimeCodeLength || isLoading_)
        return;
    Analytics::capture(AnalyticsEventName::verify_code_tapped, tapProperties());
    isLoading_ = true;
    errorMessage_.reset();
    resendMessage_.reset();
    emit changed();
    verify(QPointer<VerifyCodeModel>(this), services_, path_, pendingPhone(), code_);
}

QCoro::Task<> VerifyCodeModel::verify(QPointer<VerifyCodeModel> self, AccountScreenServices services,
                                      QPointer<OnboardingPath> path, QString phone, QString code)
{
    const auto outcome = co_await outcomeOf(services.accounts->verifyPhone(phone, code));
    if (!outcome.answer) {
        if (self) {
            self->errorMessage_ = outcome.failure;
            self->isLoading_ = false;
            emit self->changed();
        }
        co_return;
    }
    const AuthVerifyResponse& answer = *outcome.answer;
    // The sign-in is stored whether or not this screen is still there: storing the token sends the window
    // to the access check, which takes the flow away.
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
    if (self) {
        self->isLoading_ = false;
        emit self->changed();
    }
}

void VerifyCodeModel::resendCode()
{
    if (isLoading_ || cooldown_->waiting())
        return;
    Analytics::capture(AnalyticsEventName::resend_code_tapped, tapProperties());
    isLoading_ = true;
    errorMessage_.reset();
    resendMessage_.reset();
    emit changed();
    resend(this, services_.accounts, pendingPhone());
}

QCoro::Task<> VerifyCodeModel::resend(VerifyCodeModel* self, AccountClient* accounts, QString phone)
{
    auto sending = outcomeOf(accounts->sendCode(AuthSendCodeRequest::withPhone(phone)));
    auto guard = GenerationGuard(self, {});
    auto outcome = co_await guardedAwait(std::move(guard), std::move(sending));
    if (!outcome)
        co_return;
    if (!outcome->answer) {
        self->errorMessage_ = outcome->failure;
    } else {
        self->cooldown_->start();
        self->resendMessage_ = QStringLiteral("Code sent. Check your messages.");
    }
    self->isLoading_ = false;
    emit self->changed();
}

} // namespace tessary
