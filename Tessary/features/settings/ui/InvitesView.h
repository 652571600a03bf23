#pragma once

#include "Tessary/features/settings/InvitesStore.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessary {

class KitAlert;
class MiniDesignAction;
class MiniDesignLabel;

// The installation link as a QR code, drawn large without smoothing on white, in a sheet.
class InviteQRCode : public KitSheet {
    Q_OBJECT
public:
    explicit InviteQRCode(const QString& link, QWidget* parent = nullptr);

    // None when no code could be made ("QR code unavailable" shows instead).
    const std::optional<QImage>& image() const { return image_; }
    QWidget* codeView() const { return code_; }
    QAbstractButton* doneButton() const { return done_; }

private:
    std::optional<QImage> image_;
    QWidget* code_ = nullptr;
    QAbstractButton* done_ = nullptr;
};

// "Invites": the count, "Invite a friend" and the people invited; the invite form over it, then the
// result with the text action and the QR code.
class InvitesView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent).
    explicit InvitesView(InvitesStore* store, QWidget* parent = nullptr);

    InvitesStore* model() const { return model_; }
    QLabel* countLine() const { return count_; }
    MiniDesignAction* inviteFriendButton() const { return inviteFriend_; }
    QVBoxLayout* rowsColumn() const { return rows_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    MiniDesignAction* inviteButton() const { return invite_; }
    QLabel* formError() const { return formError_; }
    QLabel* listError() const { return listError_; }
    QLabel* headlineLabel() const { return headline_; }
    // "Done" of the result; the navigation stack's bar shows it.
    QAbstractButton* doneButton() const { return done_; }
    MiniDesignAction* textButton() const { return text_; }
    QPushButton* qrButton() const { return qr_; }
    // The open QR-code sheet and "Messages unavailable" alert, else nullptr.
    InviteQRCode* qrSheet() const { return sheet_ && sheet_->isVisible() ? sheet_.data() : nullptr; }
    KitAlert* messagesAlert() const;
    bool showingInvitePage() const;

    void showQRCode();
    void textFriend();

signals:
    // The page showed for the first time: the invites are read.
    void firstShown();
    // "Try again" after a failed read.
    void retryRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void rebuildRows();
    bool presented() const;

    InvitesStore* model_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* listPage_ = nullptr;
    QWidget* invitePage_ = nullptr;
    QLabel* count_ = nullptr;
    MiniDesignAction* inviteFriend_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* listErrorBox_ = nullptr;
    QLabel* listError_ = nullptr;
    QPointer<QAbstractButton> done_;
    QWidget* form_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLabel* formError_ = nullptr;
    MiniDesignAction* invite_ = nullptr;
    QWidget* resultView_ = nullptr;
    QWidget* avatarBox_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* resultPhone_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    MiniDesignAction* text_ = nullptr;
    QPushButton* qr_ = nullptr;
    QPointer<InviteQRCode> sheet_;
    QPointer<KitAlert> alert_;
    QStringList rowsKey_;
    bool reported_ = false;
    bool reloadedOnce_ = false;
};

} // namespace tessary
