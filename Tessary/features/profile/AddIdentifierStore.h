#pragma once

#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/account/OTPResendCooldown.h"
#include "TessaryCore/account/SignInIdentifier.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

class AccountClient;

// The sheet that adds or changes the account's e-mail address or phone number: the identifier, a one-time
// code sent to it, and the profile patched with both. It tells its presenter only that it succeeded.
class AddIdentifierStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* validationMessage = "Enter a valid phone number";
    enum class Step { enterIdentifier, verifyCode };

    AddIdentifierStore(IdentifierType type, QString token, bool isChange, std::function<void()> onSuccess,
                       AccountClient* accounts, Clock& clock = Clock::system(), QObject* parent = nullptr);

    IdentifierType type() const { return type_; }
    bool isChange() const { return isChange_; }
    const QString& identifier() const { return identifier_; }
    const QString& code() const { return code_; }
    Step step() const { return step_; }
    bool isLoading() const { return read_.busy(); }
    const std::optional<QString>& errorMessage() const { return read_.error(); }
    const std::optional<QString>& resendMessage() const { return resendMessage_; }
    bool showPhoneValidationAlert() const { return showPhoneValidationAlert_; }
    const OTPResendCooldownTimer& cooldown() const { return *cooldown_; }

    QString normalizedIdentifier() const;
    bool hasIdentifierInput() const;
    bool isIdentifierValid() const;

    QString navigationTitle() const;
    QString title() const;
    QString subtitle() const;
    QString fieldLabel() const;
    QString placeholder() const;
    QString codeTitle() const;
    QString codeSubtitle() const;
    bool consentVisible() const { return type_ == IdentifierType::phone && isIdentifierValid(); }
    bool sendEnabled() const;
    bool verifyEnabled() const;
    bool resendEnabled() const;
    std::optional<QString> errorText() const;

    void setIdentifier(const QString& text);
    void fieldFocusChanged(bool focused);
    bool validatePhoneNumber(bool includeEmpty, bool showAlert);
    void sendCode(bool showAlert);
    void setCode(const QString& code);
    void confirmCode();
    void resendCode();
    void dismissAlert();

signals:
    // The identifier was verified: the sheet closes.
    void finished();

private:
    enum class Request { send, resend };
    void requestCode(Request kind);
    static QCoro::Task<> patchAndTell(AccountClient* accounts, ProfilePatchRequest patch, QString token,
                                      std::function<void()> onSuccess);
    AuthSendCodeRequest codeRequest() const;
    QString inboxWord() const;

    IdentifierType type_;
    QString token_;
    bool isChange_;
    std::function<void()> onSuccess_;
    AccountClient* accounts_;
    QString identifier_;
    QString code_;
    Step step_ = Step::enterIdentifier;
    std::optional<QString> resendMessage_;
    bool showPhoneValidationAlert_ = false;
    OTPResendCooldownTimer* cooldown_ = nullptr;
    // The code asked for or the patch under way; its outcome is shown only while the sheet is there.
    StoreRead read_{this};
};

} // namespace tessary
