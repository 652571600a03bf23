/*
 * Sizes the main window at launch and writes its size back to the settings. The constructor places
 * the window from the saved size, and the window's first activation applies that size once more.
 * Saves are tried when the application leaves the active state, when the window gets a close event
 * and when the host is destroyed. The static functions hold the bounds, so reading, opening and
 * saving agree on the same minimum.
 */
#include "Tessary/app/DesktopWindowHost.h"

#include <algorithm>

#include <QEvent>
#include <QPoint>
#include <QGuiApplication>
#include <QScreen>

namespace tessary {

namespace {
const QString kWidthKey = QStringLiteral("macWindowWidth");
const QString kHeightKey = QStringLiteral("macWindowHeight");
} // namespace

DesktopWindowHost::DesktopWindowHost(QWidget* window, QSettings* settings, QObject* parent)
    : QObject(parent), window_(window), settings_(settings)
{
    window->setMinimumSize(minimumWidth, minimumHeight);
    // The window opens centred, at a size the screen can show whole; the saved size is applied again,
    // bounded the same way, when the window first becomes active.
    const QScreen* screen = window->screen();
    // With no screen to ask, the room counts as a square of maximumSide, so a saved size passes
    // unchanged.
    window->setGeometry(
        openingGeometry(savedSize(), screen ? screen->availableGeometry() : QRect(0, 0, maximumSide, maximumSide)));
    window->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            saveSize();
    });
    // Covers a window that is active already, for which no activation event may follow; otherwise
    // this returns at once and the event filter does the work.
    restoreSize();
}

DesktopWindowHost::~DesktopWindowHost()
{
    saveSize();
}

std::optional<QSize> DesktopWindowHost::restorableSize(double width, double height)
{
    // A missing key is read as 0, which is below the minimum, so an absent size and one out of
    // bounds both end as none.
    if (width < minimumWidth || width > maximumSide || height < minimumHeight || height > maximumSide)
        return std::nullopt;
    return QSize(int(width), int(height));
}

bool DesktopWindowHost::shouldSave(const QSize& size, const QSize& screen)
{
    if (size.width() < minimumWidth || size.height() < minimumHeight)
        return false;
    // Both sides must fill the screen to be refused: on 1920 by 1080, a window of 1920 by 1080 is
    // not saved, while 1920 by 700 is.
    return !(size.width() >= screen.width() && size.height() >= screen.height());
}

QSize DesktopWindowHost::openingSize(std::optional<QSize> saved, const QSize& available)
{
    const QSize wanted = saved.value_or(QSize(available.width() * 2 / 3, available.height() * 2 / 3));
    // The minimum is applied last and so wins over the room: 1920 by 1080 without a saved size
    // gives 1280 by 720, but a room of 600 by 400 gives 640 by 500.
    return wanted.boundedTo(available).expandedTo(QSize(minimumWidth, minimumHeight));
}

QRect DesktopWindowHost::openingGeometry(std::optional<QSize> saved, const QRect& available)
{
    QRect frame(QPoint(), openingSize(saved, available.size()));
    frame.moveCenter(available.center());
    // A window larger than the room keeps its top left corner in view.
    frame.moveTopLeft(QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    return frame;
}

std::optional<QSize> DesktopWindowHost::savedSize() const
{
    return restorableSize(settings_->value(kWidthKey, 0).toDouble(), settings_->value(kHeightKey, 0).toDouble());
}

void DesktopWindowHost::restoreSize()
{
    if (restored_ || !window_ || !window_->isActiveWindow())
        return;
    // Set before the settings are read, so a later activation cannot undo a resize by the user,
    // even if nothing was saved this time.
    restored_ = true;
    if (const auto size = savedSize()) {
        const QScreen* screen = window_->screen();
        window_->resize(openingSize(size, screen ? screen->availableSize() : *size));
    }
}

void DesktopWindowHost::saveSize()
{
    // The pointer empties when the window is destroyed, so the host's destructor may run after the
    // window has gone.
    if (!window_ || !window_->isVisible())
        return;
    const QScreen* screen = window_->screen();
    const QSize screenSize = screen ? screen->availableSize() : QSize(maximumSide, maximumSide);
    const QSize size = window_->size();
    // Leaving here keeps the last ordinary size in the settings.
    if (!shouldSave(size, screenSize) || window_->isFullScreen() || window_->isMaximized())
        return;
    settings_->setValue(kWidthKey, double(size.width()));
    settings_->setValue(kHeightKey, double(size.height()));
}

bool DesktopWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::WindowActivate)
        restoreSize();
    // A filter sees the close before the window handles it, while the window is still visible and
    // saveSize accepts it.
    if (watched == window_ && event->type() == QEvent::Close)
        saveSize();
    return QObject::eventFilter(watched, event);
}

} // namespace tessary
