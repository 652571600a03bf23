#pragma once

#include "Tessary/features/email/EmailScreens.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <map>

class QHBoxLayout;
class QVBoxLayout;

namespace tessary {

class AssistantEmailAttachmentCard;
class MiniDesignLabel;

// A file no preview can show, offered to be saved where the user chooses.
class AssistantEmailSaveSheet : public KitSheet {
    Q_OBJECT
public:
    AssistantEmailSaveSheet(QString path, QWidget* parent = nullptr);
    const QString& path() const { return path_; }
    // Asks where to save a copy; the file stays where it is until the sheet closes.
    void save();

private:
    QString path_;
};

// One thread of the assistant's mailbox: each message's sender, details, text and attachments, and the
// question about it for the chat. An attachment opens in the preview window, or in the save sheet
// when no preview can show it; its downloaded file goes when neither shows it any more. A page of the
// "Email" screen, pushed over the inbox.
class AssistantEmailReaderView : public MiniAppScrollPage {
    Q_OBJECT
public:
    // The view owns `screen`, which is its read.
    AssistantEmailReaderView(EmailReaderScreen* screen, QWidget* parent = nullptr);
    ~AssistantEmailReaderView() override;

    AssistantEmailReaderStore& model() { return model_; }
    QString title() const override { return QStringLiteral("Email"); }
    ConversationPreviewWindow* preview() const { return preview_; }
    AssistantEmailSaveSheet* saveSheet() const { return saveSheet_; }
    std::vector<AssistantEmailAttachmentCard*> cards() const;
    void ask();

signals:
    // The question went to the chat and the reader should close (no `onAsk`).
    void dismissRequested();

private:
    void render();
    void showPreview(const QString& attachmentID, const AttachmentPreview& preview);
    void buildThread();
    void present();
    void refreshLabels();

    EmailReaderScreen& screen_;
    const EmailServices& services_;
    AssistantEmailReaderStore& model_;
    NativeMiniAppPresentation<bool> unsupported_;
    QWidget* threadBox_ = nullptr;
    QWidget* status_ = nullptr;
    // The thread as last laid out; a new answer that differs lays it out again.
    std::optional<AssistantEmailThread> built_;
    struct Sender {
        QString from;
        MiniDesignLabel* label;
        QWidget* avatar;
        QHBoxLayout* row;
    };
    std::vector<Sender> senders_;
    std::map<QString, AssistantEmailAttachmentCard*> cards_;
    QPointer<ConversationPreviewWindow> preview_;
    QPointer<AssistantEmailSaveSheet> saveSheet_;
    std::optional<QString> previewShown_;
    std::optional<QString> unsupportedShown_;
};

} // namespace tessary
