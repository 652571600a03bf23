#pragma once

#include "TessaryShare/model/ShareModel.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

namespace tessary {

class KitTextButton;
class MiniDesignLabel;
class ProgressSpinner;
class ShareChatPicker;

// What the share sheet shows for the model's state, apart from pixels: texts and which controls are
// on and enabled. The widget draws it.
struct QuibbSharePresentation {
    QString sendTitle; // "Send", "Retry" or "Sending…"
    bool sendEnabled = false;
    bool cancelEnabled = false;
    bool editable = false; // the destination and the message
    bool closable = false;
    QString destination; // "Main chat", "New side chat" or the chat's title
    bool lengthWarning = false;
    bool spinner = false;

    static QuibbSharePresentation of(const ShareModel& model);
    // The link card's host when the whole text is one web link with a host; none for plain text.
    static std::optional<QString> linkHost(const QString& text);
};

// The share sheet: where the share goes, what it holds, the user's own message, and Send.
class QuibbShareView : public QWidget {
    Q_OBJECT
public:
    QuibbShareView(ShareModel* model, std::function<void()> cancel, std::function<void()> complete,
                   QWidget* parent = nullptr);

    void setShowChats(bool show);
    bool showsChats() const;
    // A tap of the send button.
    void sendTapped();

    KitTextButton* sendButton() const { return send_; }
    KitTextButton* cancelButton() const { return cancel_; }
    QAbstractButton* destinationButton() const { return destination_; }
    QPlainTextEdit* messageField() const { return message_; }
    MiniDesignLabel* errorLine() const { return error_; }
    MiniDesignLabel* lengthWarning() const { return warning_; }
    ShareChatPicker* picker() const { return picker_; }
    // The previews shown: "photo" for a picture, the file's name for any other file.
    QStringList previews() const;
    // What the text card shows: the link's host and the text, or the text alone.
    QStringList textPreview() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void rebuildContent();
    void fitMessageField();

    ShareModel* model_;
    std::function<void()> cancelAction_;
    std::function<void()> completeAction_;
    KitTextButton* cancel_;
    KitTextButton* send_;
    QStackedWidget* pages_;
    QAbstractButton* destination_;
    QWidget* card_;
    QWidget* previewStrip_;
    QScrollArea* previewScroll_;
    QWidget* textCard_;
    MiniDesignLabel* textHost_;
    QLabel* textBody_;
    QPlainTextEdit* message_;
    MiniDesignLabel* warning_;
    ProgressSpinner* spinner_;
    MiniDesignLabel* error_;
    ShareChatPicker* picker_;
    bool contentShown_ = false;
};

} // namespace tessary
