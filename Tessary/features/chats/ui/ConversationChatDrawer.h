#pragma once

#include "Tessary/features/chats/ConversationChatDrawerModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QLineEdit;
class QVBoxLayout;

namespace tessary {

class KitSymbolButton;
class KitTextButton;
class MiniDesignLabel;
class ProgressSpinner;

// What the drawer needs of its host.
struct ChatDrawerHost {
    std::function<std::optional<QUuid>()> selected; // the selected side chat; none is the main chat
    std::function<bool()> appsSelected; // the app launcher shows
    std::function<QString()> assistantName;
    std::function<void()> onDismiss;
    std::function<void()> onOpenApps;
};

// The drawer's content: the assistant's name and a close button, the main chat, the Apps entry,
// and the account's side chats with "New chat" and renaming. It loads the list each time it opens.
class ConversationChatDrawer : public QWidget {
    Q_OBJECT
public:
    ConversationChatDrawer(ConversationChatDrawerModel* model, ChatDrawerHost host, QWidget* parent = nullptr);

    ConversationChatDrawerModel& model() const { return *model_; }
    // Redraws from the model and the host.
    void refresh();

    QAbstractButton* closeButton() const { return close_; }
    QAbstractButton* appsButton() const { return apps_; }
    QAbstractButton* newChatButton() const { return newChat_; }
    KitTextButton* tryAgainButton() const { return tryAgain_; }
    MiniDesignLabel* errorLabel() const { return error_; }
    MiniDesignLabel* emptyNote() const { return empty_; }
    QWidget* loadingRow() const { return loadingRow_; }
    // A chat's select button, by its identifier ("chat-main", "chat-<UUID>").
    QAbstractButton* chatButton(const QString& identifier) const;
    // The options menu of a side chat ("Options for <title>").
    QAbstractButton* optionsButton(const QUuid& id) const;
    QDialog* renameDialog() const { return rename_; }
    QLineEdit* renameField() const { return renameField_; }
    QAbstractButton* saveButton() const { return save_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* chatRow(const ConversationChat& chat);
    void syncRename();

    QPointer<ConversationChatDrawerModel> model_;
    ChatDrawerHost host_;
    MiniDesignLabel* title_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QVBoxLayout* mainGroup_ = nullptr;
    QWidget* mainRow_ = nullptr;
    QAbstractButton* apps_ = nullptr;
    QAbstractButton* newChat_ = nullptr;
    ProgressSpinner* newChatSpinner_ = nullptr;
    QWidget* errorBlock_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
    KitTextButton* tryAgain_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* loadingRow_ = nullptr;
    MiniDesignLabel* empty_ = nullptr;
    QList<QWidget*> rows_;
    QDialog* rename_ = nullptr;
    QLineEdit* renameField_ = nullptr;
    QAbstractButton* save_ = nullptr;
};

} // namespace tessary
