#pragma once

#include "TessaryCore/account/OTPResendCooldown.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <QPointer>
#include <QString>

#include <optional>

namespace tessary {

class AccountClient;
struct AccountScreenServices;

class OnboardingPath;

// The code verification screen's state and rules: six digits verify by themselves, a successful answer
// signs the user in, and another code may be asked for once the cooldown has run out. Main thread.
class VerifyCodeStore : public ChangeNotifier {
    Q_OBJECT
public:
    VerifyCodeStore(AccountScreenServices services, OnboardingPath* path, QObject* parent = nullptr);
    ~VerifyCodeStore() override;

    const QString& code() const { return code_; }
    bool isLoading() const { return read_.busy(); }
    const std::optional<QString>& errorMessage() const { return read_.error(); }
    const std::optional<QString>& resendMessage() const { return resendMessage_; }
    const OTPResendCooldownTimer& cooldown() const { return *cooldown_; }

    static QString title() { return QStringLiteral("Check your messages"); }
    // "Enter the code we sent to", a line break and the number as people read it.
    QString subtitle() const;
    bool verifyEnabled() const;
    bool resendEnabled() const;
    std::optional<QString> errorText() const;

    // The code as the field keeps it; the sixth digit submits it.
    void setCode(const QString& code);
    // The screen came on screen: the first time, the resend cooldown starts.
    void appeared();
    void submitCode();
    void resendCode();

private:
    static QCoro::Task<> signIn(AccountScreenServices services, QPointer<OnboardingPath> path, QString phone,
                                QString code);
    QString pendingPhone() const;

    // Held apart: the widgets that draw the store see no state.
    std::unique_ptr<AccountScreenServices> services_;
    QPointer<OnboardingPath> path_;
    QString code_;
    std::optional<QString> resendMessage_;
    OTPResendCooldownTimer* cooldown_ = nullptr;
    bool didStartInitialResendCooldown_ = false;
    // The verification or the resend under way; its answer is shown only while the screen is there.
    StoreRead read_{this};
};

} // namespace tessary
