#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/navigation/LeadingDrawerDrag.h"

#include <QKeySequence>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <deque>

class QGraphicsOpacityEffect;
class QShortcut;

namespace tessary {

// A drawer laid over a main content, dragged open from the leading edge and closed again with the pointer,
// a fling, a click on the dimmed content, the keyboard or a change of its open flag from outside. The
// decisions of a drag belong to LeadingDrawerDrag; this container measures the pointer, feeds the record,
// and maps its progress onto position, shading and which layer takes input. Right-to-left layouts mirror
// it; with reduced motion the drawer fades in place instead of sliding.
class InteractiveLeadingDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr double widthFraction = 0.85;
    static constexpr double maximumDrawerWidth = 380;
    static constexpr double scrimOpacity = 0.3;
    static constexpr double shadowOpacity = 0.16;
    static constexpr double shadowRadius = 24;
    static constexpr double shadowOffset = 8;
    static constexpr int animationMs = 320;
    static constexpr int reducedMotionAnimationMs = 150;

    explicit InteractiveLeadingDrawer(QWidget* parent = nullptr, Clock& clock = Clock::system());
    ~InteractiveLeadingDrawer() override;

    // The main content and the drawer's own content; the container takes ownership of both.
    void setContent(QWidget* content);
    void setDrawer(QWidget* drawer);
    QWidget* content() const { return content_; }
    QWidget* drawer() const { return drawerContent_; }

    // The committed open flag, owned by the user of the container: changing it from outside animates.
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // While busy, the drawer cannot be dragged or clicked closed, and a drag never changes the flag.
    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    // Whether a drag may open a closed drawer; closing is always allowed.
    bool canOpen() const { return canOpen_; }
    void setCanOpen(bool canOpen) { canOpen_ = canOpen; }
    // The key that opens and closes the drawer; Escape also closes it.
    void setToggleShortcut(const QKeySequence& keys);

    // The drawer's width for the container's: 85 % of it, at most 380 points.
    static double drawerWidthFor(double containerWidth);
    double drawerWidth() const { return drawerWidthFor(width()); }
    const LeadingDrawerDrag& drag() const { return drag_; }
    bool dragging() const { return drag_.phase == LeadingDrawerDrag::Phase::horizontal && !busy_; }
    // 0 closed … 1 open, as drawn now (following the pointer while dragging).
    double progress() const;
    bool presented() const { return open_ || dragging(); }
    QRect drawerGeometry() const;
    double drawerOpacity() const;
    double scrimAlpha() const { return progress() * scrimOpacity; }
    bool animating() const { return animation_.state() == QAbstractAnimation::Running; }
    // The platform took the pointer away: the drag ends without changing the flag.
    void cancelGesture();

signals:
    // The flag changed, by the container (a click on the scrim, the end of a drag, the keyboard) or from outside.
    void openChanged(bool open);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Scrim;
    class Shadow;

    double direction() const { return layoutDirection() == Qt::RightToLeft ? -1 : 1; }
    bool inside(const QObject* object) const;
    void commit(bool open);
    void animateTo(double target, double from);
    void relayout();
    void pointerPressed(QWidget* receiver, const QPointF& global);
    bool pointerMoved(const QPointF& global);
    bool pointerReleased(const QPointF& global);
    double velocity() const;
    void toggle();

    Clock& clock_;
    QWidget* content_ = nullptr;
    Scrim* scrim_ = nullptr;
    QWidget* drawerFrame_ = nullptr;
    QWidget* drawerInner_ = nullptr;
    QWidget* drawerContent_ = nullptr;
    Shadow* shadow_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QShortcut* toggle_ = nullptr;

    bool open_ = false;
    bool busy_ = false;
    bool canOpen_ = true;
    LeadingDrawerDrag drag_;
    double shown_ = 0; // the resting or animated progress when not dragging
    QVariantAnimation animation_;

    bool tracking_ = false;
    bool cancellingPress_ = false;
    QPointF pressGlobal_;
    QPointF pressLocal_;
    QPointer<QWidget> pressReceiver_;
    struct Sample {
        qint64 ms;
        double x;
    };
    std::deque<Sample> samples_;
    // Events that bubble from a child to its parents reach the filter once per widget; each counts once.
    QEvent::Type lastType_ = QEvent::None;
    QPointF lastGlobal_;
    quint64 lastTimestamp_ = 0;
};

} // namespace tessary
