/*
 * Takes an identifier through code request and verification, with read_ running the requests and
 * holding the busy state and the error that isLoading() and errorMessage() report. sendCode() and
 * resendCode() both end in requestCode(), which moves to the code step or reports a resend.
 * confirmCode() runs patchAndTell() through the same read_, so it cannot overlap with a code
 * request. The caller's onSuccess_ is called inside that task, and finished() follows when the
 * task has ended.
 */
#include "Tessary/features/profile/AddIdentifierStore.h"

#include "TessaryCore/account/OneTimeCode.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/AccountClient.h"
#include "TessaryCore/net/FailureText.h"

namespace tessary {

AddIdentifierStore::AddIdentifierStore(IdentifierType type, QString token, bool isChange,
                                       std::function<void()> onSuccess, AccountClient* accounts, Clock& clock,
                                       QObject* parent)
    : ChangeNotifier(parent), type_(type), token_(std::move(token)), isChange_(isChange),
      onSuccess_(std::move(onSuccess)), accounts_(accounts)
{
    cooldown_ = new OTPResendCooldownTimer(clock, this);
    connect(cooldown_, &OTPResendCooldownTimer::changed, this, &AddIdentifierStore::changed);
    // Failed requests become user text here, once for everything read_ runs; the callbacks given
    // to read_.run() deal with success alone.
    read_.onFailure(
        [](const std::exception_ptr& failure) { return std::optional<QString>(localizedFailure(failure)); });
}

QString AddIdentifierStore::normalizedIdentifier() const
{
    if (type_ == IdentifierType::phone)
        return normalizedPhoneNumber(identifier_).value_or(identifier_);
    return trimmedIdentifierText(identifier_);
}

bool AddIdentifierStore::hasIdentifierInput() const
{
    return !trimmedIdentifierText(identifier_).isEmpty();
}

bool AddIdentifierStore::isIdentifierValid() const
{
    // For a phone number, valid means that the normalizer gives a result, so this check and
    // normalizedIdentifier() cannot disagree.
    return type_ == IdentifierType::phone ? normalizedPhoneNumber(identifier_).has_value()
                                          : looksLikeEmailAddress(identifier_);
}

QString AddIdentifierStore::navigationTitle() const
{
    return type_ == IdentifierType::phone ? QStringLiteral("Phone") : QStringLiteral("Email");
}

QString AddIdentifierStore::title() const
{
    const QString verb = isChange_ ? QStringLiteral("Change your ") : QStringLiteral("Add your ");
    return verb + (type_ == IdentifierType::phone ? QStringLiteral("phone") : QStringLiteral("email"));
}

QString AddIdentifierStore::subtitle() const
{
    return type_ == IdentifierType::phone
               ? QStringLiteral("We'll send a verification code via SMS to confirm your phone number.")
               : QStringLiteral("We'll send a verification code to confirm your email address.");
}

QString AddIdentifierStore::fieldLabel() const
{
    return navigationTitle();
}

QString AddIdentifierStore::placeholder() const
{
    return type_ == IdentifierType::phone ? QStringLiteral("(555) 123-4567") : QStringLiteral("you@example.com");
}

QString AddIdentifierStore::inboxWord() const
{
    return type_ == IdentifierType::phone ? QStringLiteral("messages") : QStringLiteral("inbox");
}

QString AddIdentifierStore::codeTitle() const
{
    return QStringLiteral("Check your ") + inboxWord();
}

QString AddIdentifierStore::codeSubtitle() const
{
    const QString shown =
        type_ == IdentifierType::phone ? formatUSPhone(normalizedIdentifier()) : normalizedIdentifier();
    return QStringLiteral("Enter the code we sent to\n") + shown;
}

bool AddIdentifierStore::sendEnabled() const
{
    // The two types differ on purpose of the rules in sendCode(): an incomplete phone number may
    // be submitted and is answered with the validation message, while an invalid e-mail address
    // would be refused without a word, so sending stays disabled for it.
    return !isLoading() && (type_ == IdentifierType::phone ? hasIdentifierInput() : isIdentifierValid());
}

bool AddIdentifierStore::verifyEnabled() const
{
    return code_.size() == oneTimeCodeLength && !isLoading();
}

bool AddIdentifierStore::resendEnabled() const
{
    return !isLoading() && !cooldown_->waiting();
}

std::optional<QString> AddIdentifierStore::errorText() const
{
    // This is the text for display. setIdentifier() and validatePhoneNumber() compare the raw
    // errorMessage() with validationMessage instead, because the conversion here may change the
    // wording.
    return APIErrorMessage::text(errorMessage());
}

void AddIdentifierStore::setIdentifier(const QString& text)
{
    // The identifier that earned the code cannot change any more.
    if (step_ != Step::enterIdentifier || text == identifier_)
        return;
    identifier_ = text;
    // Typing can remove the validation message but does not set it; that is left to losing the
    // focus or sending. Errors from a request are not touched.
    if (type_ == IdentifierType::phone && errorMessage() == QLatin1StringView(validationMessage) && isIdentifierValid())
        read_.setError(std::nullopt);
    emit changed();
}

void AddIdentifierStore::fieldFocusChanged(bool focused)
{
    // Leaving an empty field is no mistake, so it gets no message, and a wrong number gets the
    // message without an alert.
    if (!focused)
        validatePhoneNumber(false, false);
}

bool AddIdentifierStore::validatePhoneNumber(bool includeEmpty, bool showAlert)
{
    if (type_ == IdentifierType::email)
        return true;
    if (isIdentifierValid()) {
        if (errorMessage() == QLatin1StringView(validationMessage))
            read_.setError(std::nullopt);
        return true;
    }
    // A blank field is still invalid, but when includeEmpty is false the caller learns it from the
    // result alone: no message, no alert, no signal.
    if (!includeEmpty && !hasIdentifierInput())
        return false;
    if (showAlert)
        showPhoneValidationAlert_ = true;
    read_.setError(QString::fromLatin1(validationMessage));
    emit changed();
    return false;
}

void AddIdentifierStore::dismissAlert()
{
    showPhoneValidationAlert_ = false;
    emit changed();
}

AuthSendCodeRequest AddIdentifierStore::codeRequest() const
{
    return type_ == IdentifierType::phone ? AuthSendCodeRequest::withPhone(normalizedIdentifier())
                                          : AuthSendCodeRequest::withEmail(normalizedIdentifier());
}

void AddIdentifierStore::sendCode(bool showAlert)
{
    // Checked before validation, so a second press during a request cannot replace the current
    // state with a validation message.
    if (isLoading())
        return;
    if (type_ == IdentifierType::phone ? !validatePhoneNumber(true, showAlert) : !isIdentifierValid())
        return;
    requestCode(Request::send);
}

void AddIdentifierStore::resendCode()
{
    if (isLoading() || cooldown_->waiting())
        return;
    // The earlier "Code sent" line goes before the new request starts; otherwise it would stand
    // beside a failure of this one.
    resendMessage_.reset();
    requestCode(Request::resend);
}

void AddIdentifierStore::requestCode(Request kind)
{
    auto sending = accounts_->sendCode(codeRequest());
    // Runs for a successful answer only, so after a failure the step stays and no cooldown begins.
    // The callback uses this directly and depends on read_, a member of the same store, to call it
    // only while the store exists.
    read_.run(std::move(sending), {}, [this, kind](const AuthSendCodeResponse&) {
        cooldown_->start();
        if (kind == Request::send)
            step_ = Step::verifyCode;
        else
            resendMessage_ = QStringLiteral("Code sent. Check your ") + inboxWord() + u'.';
    });
}

void AddIdentifierStore::setCode(const QString& code)
{
    if (code == code_)
        return;
    code_ = code;
    emit changed();
}

void AddIdentifierStore::confirmCode()
{
    if (code_.size() != oneTimeCodeLength || isLoading())
        return;
    resendMessage_.reset();
    ProfilePatchRequest patch;
    // Identifier and code travel in one patch, and only the pair for type_ is filled. With a phone
    // number, phone and phone_code are set and both e-mail fields keep their defaults.
    if (type_ == IdentifierType::phone) {
        patch.phone = normalizedIdentifier();
        patch.phone_code = code_;
    } else {
        patch.email = normalizedIdentifier();
        patch.email_code = code_;
    }
    // The task gets copies of the token and the callback and uses no member of the store, so it
    // does not depend on the store's lifetime.
    auto patching = patchAndTell(accounts_, std::move(patch), token_, onSuccess_);
    read_.run(std::move(patching), {}, [this] { emit finished(); });
}

// The identifier changed at the backend: the presenter hears of it even when the sheet was closed meanwhile.
QCoro::Task<> AddIdentifierStore::patchAndTell(AccountClient* accounts, ProfilePatchRequest patch, QString token,
                                               std::function<void()> onSuccess)
{
    // A failed update leaves this line as an exception, which skips onSuccess and reaches the
    // failure handler set on read_ in the constructor.
    co_await accounts->updateProfile(std::move(patch), std::move(token));
    if (onSuccess)
        onSuccess();
}

} // namespace tessary
