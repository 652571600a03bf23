#pragma once

#include "Tessary/features/profile/ui/AccountListPage.h"
#include "Tessary/features/profile/ui/AddIdentifierView.h"
#include "Tessary/state/AccountScreenServices.h"
#include "TessaryCore/account/SignInIdentifier.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace tessary {

class MiniDesignLabel;
class ProfileModel;

// "Sign-in details": the account's e-mail address and phone number, each opening the sheet that adds or
// changes it, and the deletion of the account.
class ProfileView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileView(AccountScreenServices services, QWidget* parent = nullptr);

    ProfileModel* model() const { return model_; }
    QPushButton* contactRow(IdentifierType type) const { return type == IdentifierType::email ? email_ : phone_; }
    QWidget* loadingSection() const { return loading_; }
    QWidget* contactSection() const { return contact_; }
    QWidget* deletionSection() const { return deletion_; }
    QAbstractButton* deleteButton() const { return delete_; }
    MiniDesignLabel* errorLine() const { return page_->errorLine(); }
    QMessageBox* deletionAlert() const { return alert_; }
    AddIdentifierView* sheet() const { return sheetView_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void openSheet(IdentifierType type);

    AccountScreenServices services_;
    ProfileModel* model_ = nullptr;
    AccountListPage* page_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* contact_ = nullptr;
    QPushButton* email_ = nullptr;
    QPushButton* phone_ = nullptr;
    QWidget* deletion_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    QPointer<QMessageBox> alert_;
    QPointer<QDialog> sheet_;
    QPointer<AddIdentifierView> sheetView_;
};

} // namespace tessary
