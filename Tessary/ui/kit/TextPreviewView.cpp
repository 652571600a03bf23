/*
 * Feeds a long text into a read-only editor slice by slice. `setPreviewText` resets the state and
 * adds the first slice; `appendSlice` then posts itself to the event loop until `at_` reaches the
 * end of `text_`. Breaks put into long lines are recorded as they are added, and `textPosition`
 * and copying use that record to get back to the source text.
 */
#include "Tessary/ui/kit/TextPreviewView.h"

#include <QMimeData>
#include <QTextCursor>

#include <algorithm>

namespace tessary {

TextPreviewView::TextPreviewView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Nothing here is ever undone; an undo record of every slice would only hold memory.
    document()->setUndoRedoEnabled(false);
}

qsizetype TextPreviewView::sliceEnd(QStringView text, qsizetype from)
{
    const qsizetype limit = std::min(text.size(), from + sliceCharacters);
    qsizetype breaks = 0;
    for (qsizetype i = from; i < limit; ++i) {
        if (text[i] == u'\n' && ++breaks == sliceLines)
            return i + 1;
    }
    if (limit < text.size() && text[limit - 1].isHighSurrogate())
        return limit - 1;
    return limit;
}

void TextPreviewView::setPreviewText(QString text)
{
    // A slice still queued for the previous text carries the old number and does nothing when it
    // runs. A text that fits in one slice, even an empty one, emits `completed` before this
    // returns, so connect to it first.
    ++generation_;
    text_ = std::move(text);
    at_ = 0;
    run_ = 0;
    addedBreaks_.clear();
    clear();
    appendSlice();
}

void TextPreviewView::appendSlice()
{
    const qsizetype end = sliceEnd(text_, at_);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Taken before the insert, so `base` plus the length of `shown` is where an added break will
    // stand in the document.
    const qsizetype base = cursor.position();
    const QStringView slice = QStringView(text_).sliced(at_, end - at_);
    QString shown;
    shown.reserve(slice.size() + slice.size() / longLineRun + 1);
    for (qsizetype i = 0; i < slice.size(); ++i) {
        const QChar c = slice[i];
        if (c == u'\n') {
            run_ = 0;
        } else if (run_ >= longLineRun && !c.isLowSurrogate()) {
            addedBreaks_.push_back(base + shown.size());
            shown += u'\n';
            run_ = 0;
        }
        shown += c;
        if (c != u'\n')
            ++run_;
    }
    cursor.insertText(shown);
    at_ = end;
    if (isComplete()) {
        emit completed();
        return;
    }
    // Posted rather than timed: the event loop runs one slice a turn, where zero timers that come
    // due together would run two or more between two paints.
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_] {
            if (generation == generation_)
                appendSlice();
        },
        Qt::QueuedConnection);
}

qsizetype TextPreviewView::textPosition(qsizetype position) const
{
    // Counts the added breaks before `position`. In one line of 5000 characters the break stands
    // at 4096, so document position 4097 gives 4096, the same as the break itself.
    const auto before = std::lower_bound(addedBreaks_.begin(), addedBreaks_.end(), position) - addedBreaks_.begin();
    return position - before;
}

QMimeData* TextPreviewView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (addedBreaks_.empty() || !selection.hasSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    const qsizetype from = textPosition(selection.selectionStart());
    const qsizetype to = textPosition(selection.selectionEnd());
    auto* data = new QMimeData;
    data->setText(text_.mid(from, to - from));
    return data;
}

} // namespace tessary
