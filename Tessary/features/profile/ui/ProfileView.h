#pragma once

#include "Tessary/features/profile/ui/AccountListPage.h"
#include "Tessary/features/profile/ui/AddIdentifierView.h"
#include "TessaryCore/account/SignInIdentifier.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPushButton;

namespace tessary {

class KitAlert;
class MiniDesignLabel;
class ProfileStore;

// "Sign-in details": the account's e-mail address and phone number, each opening the sheet that adds or
// changes it, and the deletion of the account.
class ProfileView : public QWidget {
    Q_OBJECT
public:
    // The sheet's content for adding or changing an identifier, made by the screen; none without a session.
    using SheetContent = std::function<AddIdentifierView*(IdentifierType type, QWidget* parent)>;

    // The view keeps `store` (it becomes the store's parent).
    ProfileView(ProfileStore* store, SheetContent sheetContent, QWidget* parent = nullptr);

    ProfileStore* model() const { return model_; }
    QPushButton* contactRow(IdentifierType type) const { return type == IdentifierType::email ? email_ : phone_; }
    QWidget* loadingSection() const { return loading_; }
    QWidget* contactSection() const { return contact_; }
    QWidget* deletionSection() const { return deletion_; }
    QAbstractButton* deleteButton() const { return delete_; }
    MiniDesignLabel* errorLine() const { return page_->errorLine(); }
    KitAlert* deletionAlert() const;
    AddIdentifierView* sheet() const { return sheetView_; }

signals:
    // The page came into view, or the refresh key asked: the profile is read anew.
    void readRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void openSheet(IdentifierType type);

    SheetContent sheetContent_;
    ProfileStore* model_ = nullptr;
    AccountListPage* page_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* contact_ = nullptr;
    QPushButton* email_ = nullptr;
    QPushButton* phone_ = nullptr;
    QWidget* deletion_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    QPointer<KitAlert> alert_;
    QPointer<QDialog> sheet_;
    QPointer<AddIdentifierView> sheetView_;
};

} // namespace tessary
