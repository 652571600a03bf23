#include "Tessary/ui/kit/TextPreviewView.h"

#include <QTextCursor>
#include <QTimer>

namespace tessary {

TextPreviewView::TextPreviewView(QWidget* parent)
    : QPlainTextEdit(parent)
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
    ++generation_;
    text_ = std::move(text);
    at_ = 0;
    clear();
    appendSlice();
}

void TextPreviewView::appendSlice()
{
    const qsizetype end = sliceEnd(text_, at_);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(text_).sliced(at_, end - at_).toString());
    at_ = end;
    if (isComplete()) {
        emit completed();
        return;
    }
    QTimer::singleShot(0, this, [this, generation = generation_] {
        if (generation == generation_)
            appendSlice();
    });
}

} // namespace tessary
