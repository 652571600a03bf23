/*
 * Runs the two steps that attach a phone number or e-mail address to an account: a code is
 * requested for the typed identifier, then identifier and code go out together in one profile
 * patch. sendCode() and resendCode() share requestCode(), whose success starts the resend
 * cooldown; after a first send it also moves step_ on. confirmCode() hands over to verify(), which
 * can finish without the model. isLoading_ covers these requests, so one runs at a time, and
 * changed() tells listeners to read the state again.
 */
#include "Tessary/features/profile/AddIdentifierModel.h"

#include "TessaryCore/account/OneTimeCode.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/RequestOutcome.h"

namespace tessary {

AddIdentifierModel::AddIdentifierModel(IdentifierType type, QString token, bool isChange,
                                       std::function<void()> onSuccess, AccountClient* accounts, Clock& clock,
                                       QObject* parent)
    : QObject(parent), type_(type), token_(std::move(token)), isChange_(isChange), onSuccess_(std::move(onSuccess)),
      accounts_(accounts)
{
    cooldown_ = new OTPResendCooldownTimer(clock, this);
    // The end of the wait alters resendEnabled() without any call on the model, so the timer's
    // signal is passed on as the model's own.
    connect(cooldown_, &OTPResendCooldownTimer::changed, this, &AddIdentifierModel::changed);
}

// A phone number that cannot be normalized comes back as it was typed, so the result alone does
// not prove that it is valid. sendCode() checks that before it builds a request.
QString AddIdentifierModel::normalizedIdentifier() const
{
    if (type_ == IdentifierType::phone)
        return normalizedPhoneNumber(identifier_).value_or(identifier_);
    return trimmedIdentifierText(identifier_);
}

bool AddIdentifierModel::hasIdentifierInput() const
{
    return !trimmedIdentifierText(identifier_).isEmpty();
}

bool AddIdentifierModel::isIdentifierValid() const
{
    return type_ == IdentifierType::phone ? normalizedPhoneNumber(identifier_).has_value()
                                          : looksLikeEmailAddress(identifier_);
}

QString AddIdentifierModel::navigationTitle() const
{
    return type_ == IdentifierType::phone ? QStringLiteral("Phone") : QStringLiteral("Email");
}

QString AddIdentifierModel::title() const
{
    const QString verb = isChange_ ? QStringLiteral("Change your ") : QStringLiteral("Add your ");
    return verb + (type_ == IdentifierType::phone ? QStringLiteral("phone") : QStringLiteral("email"));
}

QString AddIdentifierModel::subtitle() const
{
    return type_ == IdentifierType::phone
               ? QStringLiteral("We'll send a verification code via SMS to confirm your phone number.")
               : QStringLiteral("We'll send a verification code to confirm your email address.");
}

QString AddIdentifierModel::fieldLabel() const
{
    return navigationTitle();
}

QString AddIdentifierModel::placeholder() const
{
    return type_ == IdentifierType::phone ? QStringLiteral("(555) 123-4567") : QStringLiteral("you@example.com");
}

QString AddIdentifierModel::inboxWord() const
{
    return type_ == IdentifierType::phone ? QStringLiteral("messages") : QStringLiteral("inbox");
}

QString AddIdentifierModel::codeTitle() const
{
    return QStringLiteral("Check your ") + inboxWord();
}

QString AddIdentifierModel::codeSubtitle() const
{
    const QString shown =
        type_ == IdentifierType::phone ? formatUSPhone(normalizedIdentifier()) : normalizedIdentifier();
    return QStringLiteral("Enter the code we sent to\n") + shown;
}

bool AddIdentifierModel::sendEnabled() const
{
    // A phone number needs only some text for sending to be enabled, since sendCode() can then say
    // that it is invalid. An e-mail address has no such message here and keeps sending disabled
    // until it looks right.
    return !isLoading_ && (type_ == IdentifierType::phone ? hasIdentifierInput() : isIdentifierValid());
}

bool AddIdentifierModel::verifyEnabled() const
{
    return code_.size() == oneTimeCodeLength && !isLoading_;
}

bool AddIdentifierModel::resendEnabled() const
{
    return !isLoading_ && !cooldown_->waiting();
}

std::optional<QString> AddIdentifierModel::errorText() const
{
    return APIErrorMessage::text(errorMessage_);
}

void AddIdentifierModel::setIdentifier(const QString& text)
{
    // The identifier that earned the code cannot change any more.
    if (step_ != Step::enterIdentifier || text == identifier_)
        return;
    identifier_ = text;
    // Only the validation message is cleared once the number is valid; the text of a failed
    // request is left alone. An empty errorMessage_ equals no string, so it needs no test of its
    // own.
    if (type_ == IdentifierType::phone && errorMessage_ == QLatin1StringView(validationMessage) && isIdentifierValid())
        errorMessage_.reset();
    emit changed();
}

void AddIdentifierModel::fieldFocusChanged(bool focused)
{
    if (!focused)
        validatePhoneNumber(false, false);
}

// Tells whether sending may go on, and sets or clears the validation message on the way. With a
// blank field, losing the focus passes (false, false) and gets a silent false, while sendCode()
// passes true for includeEmpty and gets the message. E-mail passes untested, so sendCode() calls
// isIdentifierValid() itself for that type.
bool AddIdentifierModel::validatePhoneNumber(bool includeEmpty, bool showAlert)
{
    if (type_ == IdentifierType::email)
        return true;
    if (isIdentifierValid()) {
        if (errorMessage_ == QLatin1StringView(validationMessage)) {
            errorMessage_.reset();
            emit changed();
        }
        return true;
    }
    if (!includeEmpty && !hasIdentifierInput())
        return false;
    errorMessage_ = QString::fromLatin1(validationMessage);
    if (showAlert)
        showPhoneValidationAlert_ = true;
    emit changed();
    return false;
}

void AddIdentifierModel::dismissAlert()
{
    // Only the alert goes away; errorMessage_ stays until the number is valid or a request starts.
    showPhoneValidationAlert_ = false;
    emit changed();
}

AuthSendCodeRequest AddIdentifierModel::codeRequest() const
{
    return type_ == IdentifierType::phone ? AuthSendCodeRequest::withPhone(normalizedIdentifier())
                                          : AuthSendCodeRequest::withEmail(normalizedIdentifier());
}

void AddIdentifierModel::sendCode(bool showAlert)
{
    if (isLoading_)
        return;
    if (type_ == IdentifierType::phone ? !validatePhoneNumber(true, showAlert) : !isIdentifierValid())
        return;
    // A QCoro task starts at once and runs to its first suspension, so the loading state has to be
    // set before requestCode() is called. Set afterwards, it could overwrite the end of a request
    // that finished immediately.
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    requestCode(this, accounts_, codeRequest(), Request::send);
}

void AddIdentifierModel::resendCode()
{
    if (isLoading_ || cooldown_->waiting())
        return;
    isLoading_ = true;
    errorMessage_.reset();
    resendMessage_.reset();
    emit changed();
    requestCode(this, accounts_, codeRequest(), Request::resend);
}

QCoro::Task<> AddIdentifierModel::requestCode(AddIdentifierModel* self, AccountClient* accounts,
                                              AuthSendCodeRequest body, Request kind)
{
    auto sending = outcomeOf(accounts->sendCode(std::move(body)));
    auto guard = GenerationGuard(self, {});
    auto outcome = co_await guardedAwait(std::move(guard), std::move(sending));
    // No outcome means the guard held the answer back, so self is not touched from here on.
    if (!outcome)
        co_return;
    if (!outcome->answer) {
        self->errorMessage_ = outcome->failure;
    } else {
        // The wait starts only after a successful request. A failed one leaves step_ and the
        // cooldown as they were, so the user can try again at once.
        self->cooldown_->start();
        if (kind == Request::send)
            self->step_ = Step::verifyCode;
        else
            self->resendMessage_ = QStringLiteral("Code sent. Check your ") + self->inboxWord() + u'.';
    }
    self->isLoading_ = false;
    emit self->changed();
}

void AddIdentifierModel::setCode(const QString& code)
{
    if (code == code_)
        return;
    code_ = code;
    emit changed();
}

void AddIdentifierModel::confirmCode()
{
    // The same condition as verifyEnabled(), repeated so that a call made while the button is
    // disabled does nothing.
    if (code_.size() != oneTimeCodeLength || isLoading_)
        return;
    isLoading_ = true;
    errorMessage_.reset();
    resendMessage_.reset();
    emit changed();
    ProfilePatchRequest patch;
    if (type_ == IdentifierType::phone) {
        patch.phone = normalizedIdentifier();
        patch.phone_code = code_;
    } else {
        patch.email = normalizedIdentifier();
        patch.email_code = code_;
    }
    verify(QPointer<AddIdentifierModel>(this), accounts_, std::move(patch), token_, onSuccess_);
}

// The patch, token and callback are taken by value because the model may be destroyed while the
// request runs; self is a QPointer for the same reason. A failure leaves step_ and code_ alone, so
// the user can correct the code and confirm again.
QCoro::Task<> AddIdentifierModel::verify(QPointer<AddIdentifierModel> self, AccountClient* accounts,
                                         ProfilePatchRequest patch, QString token, std::function<void()> onSuccess)
{
    const auto outcome = co_await outcomeOf(accounts->updateProfile(std::move(patch), std::move(token)));
    // The identifier changed at the backend: the presenter hears of it even when the sheet was closed meanwhile.
    if (outcome.answer && onSuccess)
        onSuccess();
    if (!self)
        co_return;
    if (!outcome.answer)
        self->errorMessage_ = outcome.failure;
    else
        emit self->finished();
    self->isLoading_ = false;
    emit self->changed();
}

} // namespace tessary
