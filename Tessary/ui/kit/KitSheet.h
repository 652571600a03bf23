#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class KitScrim;
class KitTextButton;
class MiniDesignLabel;

// The bar at the top of a sheet: the way out at the leading edge, where a page's back control is, the
// sheet's title in the middle of the bar whatever stands beside it, and an item of the sheet's own (a
// Save) at the trailing edge.
class KitSheetBar : public QWidget {
    Q_OBJECT
public:
    explicit KitSheetBar(QWidget* parent = nullptr);

    KitTextButton* wayOut() const { return wayOut_; }
    MiniDesignLabel* titleView() const { return title_; }
    QWidget* trailing() const { return trailing_; }
    // Adds an item after the way out at the leading edge (a back control the owner shows in its place).
    void setLeading(QWidget* item);
    // Replaces the trailing item (none takes it away); the bar takes it.
    void setTrailing(QWidget* item);
    // Keeps the title centred: both sides as wide as the wider of them.
    void balance();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* row_;
    QWidget* leadingSlot_;
    KitTextButton* wayOut_;
    MiniDesignLabel* title_;
    QWidget* trailingSlot_;
    QPointer<QWidget> trailing_;
};

// A sheet over the window: a dialog on the page's background inside a frame of its own (no window
// manager may draw one), over the window dimmed behind it, with one bar whose leading edge holds the way
// out ("Cancel", "Done" or "Close"; the sheet's reject(), as Escape). It opens in the window's content,
// under the menu bar, no larger than that room or its own most size, and follows the window's size while
// it shows: what it holds scrolls under the bar, which stays in view, and a footer stays under it.
class KitSheet : public QDialog {
    Q_OBJECT
public:
    // Whether the content scrolls in the sheet's own scroll view, or fills the body and scrolls itself
    // (a page with its own scroll view, a stack of pages).
    enum class Content { scrolls, fills };

    explicit KitSheet(QWidget* parent = nullptr, QSize most = QSize(560, 720));

    // The title shown in the bar follows the window title.
    KitSheetBar* bar() const { return bar_; }
    KitTextButton* wayOut() const;
    // The way out's text; an empty one hides it (a sheet that must be answered).
    void setWayOut(const QString& text);
    void setTrailing(QWidget* item);
    // The sheet's confirming action ("Save", "Done" that chooses) at the bar's trailing edge, in the
    // bar's semibold; the caller connects it.
    KitTextButton* setConfirm(const QString& text);
    // The content's own bar stands in for the sheet's (a stack of pages: the caller puts wayOut() at
    // its leading edge).
    void setBarShown(bool shown);

    // Where the content goes when it scrolls with the sheet: lay it out on this widget, or setContent.
    QWidget* body() const { return body_; }
    // Puts `content` in the sheet under the bar; it scrolls with the sheet or fills the room.
    void setContent(QWidget* content, Content how = Content::scrolls);
    QScrollArea* scrollArea() const { return scroll_; }
    // A row pinned under the content (its primary action), always in view, as far from the edges as
    // the content; the sheet takes it. footer() is the box that holds it.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return footer_; }

    // The largest the sheet may be; the window's room bounds it further.
    void setMostSize(QSize most);
    QSize mostSize() const { return most_; }

    // The dimming over the window behind; none while the sheet is hidden.
    QWidget* scrim() const;
    // Where the sheet may stand, in global coordinates: the content of the window it opens over (below a
    // menu bar), less the kit's margin; none when that window isn't on screen.
    static std::optional<QRect> room(const QWidget* sheet);
    // The size the sheet's own widgets may take in that room, once a window manager's frame is taken off.
    static std::optional<QSize> contentRoom(const QWidget* sheet);
    // Sizes the sheet for what it holds within its room and most size, and centres it in the room.
    void place();

    // Hidden while it shows (what it holds ended as it appeared: a scan with no camera), the sheet goes
    // once the show is over, as if it had never opened.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QMargins frameMargins(const QWidget* sheet);
    // The height the sheet asks for at a width, before the room bounds it.
    int wantedHeight(int width) const;
    void watchWindowBehind();

    KitScrim* scrim_;
    QWidget* frame_;
    KitSheetBar* bar_;
    QVBoxLayout* column_;
    QScrollArea* scroll_;
    QWidget* body_;
    QPointer<QWidget> filled_;
    QPointer<QWidget> footer_;
    QPointer<QWidget> behind_;
    QSize most_;
    bool placing_ = false;
    bool showing_ = false;
    bool hideWhenShown_ = false;
};

} // namespace tessary
