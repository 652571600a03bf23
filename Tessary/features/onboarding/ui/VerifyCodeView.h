#pragma once

#include <QWidget>

namespace tessary {

class KitTextButton;
class MiniDesignAction;
class MiniDesignLabel;
class OnboardingPath;
class OTPInputView;
class VerifyCodeStore;

// The second onboarding screen: the six-digit code sent to the number, Verify, and a resend after a wait.
class VerifyCodeView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent).
    explicit VerifyCodeView(VerifyCodeStore* store, QWidget* parent = nullptr);

    VerifyCodeStore* model() const { return model_; }
    OTPInputView* codeField() const { return field_; }
    MiniDesignAction* verifyButton() const { return verify_; }
    KitTextButton* resendButton() const { return resend_; }
    MiniDesignLabel* subtitle() const { return subtitle_; }
    MiniDesignLabel* errorLine() const { return error_; }
    MiniDesignLabel* resendLine() const { return resendMessage_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    VerifyCodeStore* model_ = nullptr;
    MiniDesignLabel* subtitle_ = nullptr;
    OTPInputView* field_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
    MiniDesignLabel* resendMessage_ = nullptr;
    MiniDesignAction* verify_ = nullptr;
    KitTextButton* resend_ = nullptr;
};

} // namespace tessary
