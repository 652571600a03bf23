/*
 * Puts dictated text into the field that had the focus when the take began, and checks that it
 * arrived. capture() stores the element, its selection and its value; insert() goes ahead only
 * while isCurrent() finds all three unchanged. It then takes the first way that is open: the
 * field's own editable text, the session's typed keys, or the clipboard with the paste keys. A way
 * that goes through ends in readBack(), which compares the field with the expected value and,
 * after a paste, calls for the old clipboard.
 */
#include "QuibbDictation/insertion/FocusedInsertion.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>

#include <unistd.h>

namespace tessary {

using namespace std::chrono_literals;

namespace {

std::optional<AccessibleFocus> focusOrGrabbedFrom(AccessibilityBackend& accessibility, std::optional<qint64> focusOwner)
{
    if (auto focus = accessibility.focus())
        return focus;
    // The last focus is asked for only with a known owner, and counts only when the process
    // matches: with owner 4200, an element of process 4300 gives none.
    auto last = focusOwner ? accessibility.lastFocus() : std::nullopt;
    return last && last->pid == *focusOwner ? last : std::nullopt;
}

} // namespace

std::optional<FocusedInsertion> FocusedInsertion::capture(std::shared_ptr<AccessibilityBackend> accessibility,
                                                          std::shared_ptr<PasteBackend> paste,
                                                          std::shared_ptr<TypingBackend> typing,
                                                          std::optional<qint64> focusOwner)
{
    if (!accessibility || !paste || !accessibility->trusted())
        return std::nullopt;
    const auto focus = focusOrGrabbedFrom(*accessibility, focusOwner);
    if (!focus || focus->secure || focus->pid == ::getpid())
        return std::nullopt;
    const auto selection = accessibility->selection(*focus);
    if (!selection)
        return std::nullopt;
    const auto value = accessibility->text(*focus);
    if (!value)
        return std::nullopt;
    FocusedInsertion insertion;
    insertion.element = *focus;
    insertion.selection = *selection;
    insertion.value = *value;
    insertion.accessibility_ = std::move(accessibility);
    insertion.paste_ = std::move(paste);
    insertion.typing_ = std::move(typing);
    return insertion;
}

bool FocusedInsertion::isSecureInput(AccessibilityBackend& accessibility, std::optional<qint64> focusOwner)
{
    const auto focus = focusOrGrabbedFrom(accessibility, focusOwner);
    return focus && focus->secure;
}

bool FocusedInsertion::isCurrent() const
{
    const auto focus = accessibility_->focus();
    if (!focus || !(*focus == element) || focus->secure)
        return false;
    const auto now = accessibility_->selection(*focus);
    if (!now || now->location != selection.location || now->length != selection.length)
        return false;
    const auto text = accessibility_->text(*focus);
    return text && *text == value;
}

QCoro::Task<DictationMetric> FocusedInsertion::insert(QString text, std::function<bool()> valid,
                                                      std::function<void()> beforePaste)
{
    // The task uses this object's members after its waits, so the object has to outlive it.
    const auto accessibility = accessibility_;
    const auto paste = paste_;
    const auto expected = DictationInsertionPolicy::expectedValue(value, selection, text);
    // When a shortcut's keyboard grab has just ended, the field gets its focus back a moment later,
    // and on a busy desktop that moment can pass a second.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000 && valid() && !isCurrent())
        co_await QCoro::sleepFor(50ms);
    if (!valid() || !isCurrent() || selection.location < 0 || selection.length < 0 || !expected)
        co_return DictationMetric::insertionBlocked;

    // A field that takes text itself needs no clipboard and no keys.
    if (accessibility->editable(element)) {
        beforePaste();
        // A refusal gives unverified, not blocked: part of the edit may have reached the field by
        // then. The clipboard was not touched, so readBack() gets an empty restore.
        if (accessibility->replace(element, selection, text))
            co_return co_await readBack(*expected, std::move(valid), [] {});
        co_return DictationMetric::insertionUnverified;
    }
    // No paste keys (Wayland): the desktop's keyboard types the words, over the selection, clipboard untouched.
    if (const auto typing = typing_; !paste->canPress() && typing && typing->available()) {
        beforePaste();
        if (co_await typing->type(text))
            co_return co_await readBack(*expected, std::move(valid), [] {});
        co_return DictationMetric::insertionUnverified;
    }

    const auto saved = paste->save(clipboardLimit);
    // Nothing has been written yet, so leaving here needs no restore.
    if (!saved || !valid() || !isCurrent())
        co_return DictationMetric::insertionBlocked;
    if (!paste->write(text)) {
        paste->restore(*saved);
        co_return DictationMetric::insertionBlocked;
    }
    // Taken after the write, so our own change is included: when the write brings the count to 8,
    // ours is 8, and a copy by another program makes it 9 and turns restore() into a no-op.
    const quint64 ours = paste->changeCount();
    // Our own text goes only when nobody put something else on the clipboard since.
    const auto restore = [&] {
        if (paste->changeCount() == ours)
            paste->restore(*saved);
    };
    const auto stillFine = [&] { return valid() && isCurrent() && paste->changeCount() == ours; };

    // The wait lets the event loop run, so that another program's clipboard change can be counted
    // before the check.
    co_await QCoro::sleepFor(150ms);
    if (!stillFine()) {
        restore();
        co_return DictationMetric::insertionBlocked;
    }
    const bool terminal = element.terminal;
    paste->control(true);
    if (terminal)
        paste->shift(true);
    co_await QCoro::sleepFor(10ms);
    // The last check before V. The modifiers are down by now, and this way out has to release
    // them, or they would stay pressed for the user.
    if (!stillFine()) {
        if (terminal)
            paste->shift(false);
        paste->control(false);
        restore();
        co_return DictationMetric::insertionBlocked;
    }
    beforePaste();
    paste->v(true);
    co_await QCoro::sleepFor(10ms);
    paste->v(false);
    if (terminal)
        paste->shift(false);
    paste->control(false);
    // The clipboard is left alone until readBack() calls restore, because the application may
    // fetch the text only after the keys. The lambda refers to locals of this coroutine, which
    // live on while it waits here.
    co_return co_await readBack(*expected, std::move(valid), restore);
}

QCoro::Task<DictationMetric> FocusedInsertion::readBack(QString expected, std::function<bool()> valid,
                                                        std::function<void()> restore)
{
    const auto accessibility = accessibility_;
    const AccessibleFocus element = this->element;
    const QString before = value;
    // 30 rounds of 50 ms give the field at least 1.5 s before the result is unverified.
    for (int round = 0; round < 30; ++round) {
        co_await QCoro::sleepFor(50ms);
        if (!valid()) {
            restore();
            co_return DictationMetric::insertionUnverified;
        }
        const auto focus = accessibility->focus();
        // No answer is no sign the focus moved: the application may be reading our clipboard, and
        // it only gets it while we wait here, not while we block on its accessibility.
        if (!focus)
            continue;
        if (!(*focus == element) || focus->secure) {
            restore();
            co_return DictationMetric::insertionUnverified;
        }
        const auto now = accessibility->text(*focus);
        // A value that would not change proves nothing: dictating hi over a selected hi runs
        // through the rounds and ends unverified.
        if (now && *now == expected && expected != before) {
            // The application may still be reading the clipboard.
            co_await QCoro::sleepFor(300ms);
            // Asked again, since the answer can have changed during the wait.
            const DictationMetric result =
                valid() ? DictationMetric::insertionPasteVerified : DictationMetric::insertionUnverified;
            restore();
            co_return result;
        }
    }
    restore();
    co_return DictationMetric::insertionUnverified;
}

} // namespace tessary
