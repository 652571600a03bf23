/*
 * Declares the widget that takes a user through entering an identifier and then its code, on
 * behalf of a store it owns. Whoever shows the widget has to listen for closeRequested() and close
 * the sheet, and may reach the parts through the accessors.
 */
#pragma once

#include "TessaryCore/account/SignInIdentifier.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QStackedWidget;

namespace tessary {

class AddIdentifierStore;
class KitAlert;
class KeyboardSwitchingTextField;
class MiniDesignLabel;
class OTPInputView;
class PrimaryCTAButton;

// The sheet's content: the identifier step, then the code step, with Cancel at the top.
class AddIdentifierView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent).
    explicit AddIdentifierView(AddIdentifierStore* store, QWidget* parent = nullptr);

    // The accessors lend pointers that stay valid only as long as the view does; callers must not
    // delete them.
    AddIdentifierStore* model() const { return model_; }
    KeyboardSwitchingTextField* field() const { return field_; }
    PrimaryCTAButton* sendButton() const { return send_; }
    OTPInputView* codeField() const { return code_; }
    PrimaryCTAButton* verifyButton() const { return verify_; }
    QAbstractButton* resendButton() const { return resend_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QWidget* consent() const { return consent_; }
    MiniDesignLabel* identifierError() const { return identifierError_; }
    MiniDesignLabel* codeError() const { return codeError_; }
    KitAlert* alert() const;

signals:
    // Cancel, or the identifier was verified.
    void closeRequested();

private:
    // Runs once at the end of construction and then on every changed() of the store.
    void sync();

    AddIdentifierStore* model_ = nullptr;
    QStackedWidget* steps_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    KeyboardSwitchingTextField* field_ = nullptr;
    MiniDesignLabel* identifierError_ = nullptr;
    QWidget* consent_ = nullptr;
    PrimaryCTAButton* send_ = nullptr;
    MiniDesignLabel* codeTitle_ = nullptr;
    MiniDesignLabel* codeSubtitle_ = nullptr;
    OTPInputView* code_ = nullptr;
    MiniDesignLabel* codeError_ = nullptr;
    MiniDesignLabel* resendMessage_ = nullptr;
    PrimaryCTAButton* verify_ = nullptr;
    QAbstractButton* resend_ = nullptr;
    // A QPointer, because the alert deletes itself on closing while the view lives on; a plain
    // pointer would dangle.
    QPointer<KitAlert> alert_;
};

} // namespace tessary
