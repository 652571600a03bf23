#pragma once

#include "Tessary/features/chat/composer/ConversationFileDrop.h"

#include <QList>
#include <QPlainTextEdit>

namespace tessary {

// The composer's text field. It takes over pasted pictures and dropped files (the composer's
// paste-and-drop host): pictures of one paste reach `receive` together and are never inserted as
// text, while text pastes work as usual; a drop with a file, a picture or a PDF hands over every
// item. Return sends; Shift+Return starts a new line. It grows from one line to `maxLines`.
class ComposerTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerTextEdit(QWidget* parent = nullptr);

    // Whether pastes and drops are taken at all; while off, pasted pictures vanish.
    void setHostEnabled(bool enabled);
    bool hostEnabled() const { return enabled_; }
    void setMaxLines(int lines);
    // Pasted pictures not handed over yet.
    qsizetype pendingPasteCount() const { return pending_.size(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void receive(QList<ConversationDropItem> items);
    void returnPressed();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void deliverPaste();
    bool acceptsDrop(const QMimeData* mime) const;
    int heightForLines() const;

    bool enabled_ = false;
    bool composing_ = false;
    int maxLines_ = 3;
    QList<ConversationDropItem> pending_;
};

} // namespace tessary
