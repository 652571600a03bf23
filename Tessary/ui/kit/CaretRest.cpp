/*
 * Sets the application's cursor flash time to 0 after a spell without input and gives it back at
 * the next input. The filter on the application passes keys, clicks, input-method events and focus
 * changes to input(), which notes the time, wakes a resting cursor and starts watch() when no wait
 * is running. The destructor stops that wait before it restores the flash time.
 */
#include "Tessary/ui/kit/CaretRest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace tessary {

CaretRest::CaretRest(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), platformFlash_(QGuiApplication::styleHints()->cursorFlashTime()),
      flash_(platformFlash_)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    input();
}

CaretRest::~CaretRest()
{
    *alive_ = false;
    cancel_.cancel();
    // The desktop's blink comes back for whatever outlives this.
    QGuiApplication::styleHints()->setCursorFlashTime(flash_);
}

void CaretRest::setBlink(const CursorBlink& blink)
{
    blink_ = blink;
    // Without a period from the desktop, the value read at construction applies.
    flash_ = blink.periodMs.value_or(platformFlash_);
    if (!resting_)
        QGuiApplication::styleHints()->setCursorFlashTime(flash_);
    input();
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn: input(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// Cheap on every key: a time noted, and the wait started only when none runs.
void CaretRest::input()
{
    lastInput_ = clock_.monotonic();
    if (resting_)
        wake();
    // A flash time of 0 means there is no blinking to stop.
    if (!watching_ && flash_ > 0)
        watch();
}

void CaretRest::wake()
{
    resting_ = false;
    QGuiApplication::styleHints()->setCursorFlashTime(flash_);
}

QCoro::Task<> CaretRest::watch()
{
    watching_ = true;
    // The coroutine can outlive the object, so it holds its own share of the flag and its own
    // token.
    const std::shared_ptr<bool> alive = alive_;
    const CancellationToken cancel = cancel_;
    for (;;) {
        // Input during the sleep moves the due time: with a 10 s timeout and a key at 4 s, the
        // wait wakes at 10, finds 14 and sleeps 4 more.
        const auto due = lastInput_ + std::chrono::milliseconds(std::chrono::seconds(blink_.timeoutSeconds));
        const auto now = clock_.monotonic();
        if (now >= due)
            break;
        co_await clock_.sleep(due - now, cancel);
        // After destruction no member may be touched, so this check comes before the loop reads
        // lastInput_ again.
        if (!*alive)
            co_return;
    }
    watching_ = false;
    resting_ = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

} // namespace tessary
