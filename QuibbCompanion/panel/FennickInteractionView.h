#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QUrl>
#include <QWidget>

class QMimeData;
class QMenu;

namespace tessary {

class FennickCharacter;
class FennickPlugin;

// The panel's content: it hosts the character and turns the user's hands into model changes and the
// plug-in's calls: hovering, a click that opens the chat, a drag that moves the panel, the context
// menu and drops of files and links.
class FennickInteractionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int moveThreshold = 4;

    explicit FennickInteractionView(FennickPlugin& plugin, QWidget* parent = nullptr);

    // Pulls the panel fully into the free area of the screen it is mostly on.
    void keepOnScreen();
    // The panel's place for a frame `frame` among screens with free areas `visible`, in order.
    static QPoint keptOnScreen(const QRect& frame, const QList<QRect>& visible);
    // The URLs a drag carries that the companion takes: files, and http and https links.
    static QList<QUrl> urls(const QMimeData* data);
    // The context menu as it would open now.
    QMenu* makeMenu();
    bool moved() const { return moved_; }
    FennickCharacter* character() const { return character_; }

public slots:
    // The context menu's commands; the accessible press opens the chat too.
    void openChat();
    void hideCompanion();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dragOver(QDropEvent* event);

    FennickPlugin& plugin_;
    FennickCharacter* character_;
    QPoint mouseOrigin_;
    QPoint windowOrigin_;
    bool moved_ = false;
    bool opaque_ = false; // the desktop does not composite: a card behind the character
};

} // namespace tessary
