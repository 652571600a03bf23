/*
 * Implements the message field: a plain text editor that sets its own height from its lines and
 * diverts pictures and drops to the receive signal. Pasted pictures are collected in pending_ and
 * go out in one queued delivery, while dropped items go out at once. Both depend on the enabled
 * flag, which the owner sets and which does not affect typing or text pastes. Key handling turns a
 * plain Return into returnPressed, unless an input method is still composing.
 */
#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"

#include "Tessary/features/chat/composer/ComposerStyle.h"
#include "Tessary/ui/kit/MiniDesignText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessary {

namespace {
constexpr int kInset = 4; // around the text on every side
constexpr int kPadding = 6; // more above and below
} // namespace

ComposerTextEdit::ComposerTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("composer-draft"));
    setFont(MiniDesignText::font(TextStyle::body));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The breathing room goes around the viewport, not inside it: the viewport holds exactly the lines
    // shown, so a scrolled draft shows no more than `maxLines` either.
    document()->setDocumentMargin(0);
    setViewportMargins(kInset, kInset + kPadding, kInset, kInset + kPadding);
    // The height is fixed, so it must be set again whenever the content changes; updateGeometry()
    // then tells the parent layout.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        setFixedHeight(heightForLines());
        updateGeometry();
    });
    setFixedHeight(heightForLines());
}

void ComposerTextEdit::setHostEnabled(bool enabled)
{
    enabled_ = enabled;
}

// The limit must be at least 1, because heightForLines() clamps the line count between 1 and this
// value.
void ComposerTextEdit::setMaxLines(int lines)
{
    maxLines_ = lines;
    setFixedHeight(heightForLines());
}

// Counts wrapped lines, not just paragraphs, and stops counting once the limit is passed, so a
// long draft costs little. With a limit of 3, paragraphs of 2 and 4 lines count as 6 and are
// clamped to 3. At a line spacing of 18.4 the content is then 3 * 19 + 2 * (4 + 6) = 77 high. The
// result is never lower than one control.
int ComposerTextEdit::heightForLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= maxLines_; block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, maxLines_);
    // A laid-out line is its font's line spacing rounded up.
    const int content = lines * int(std::ceil(QFontMetricsF(font()).lineSpacing())) + 2 * (kInset + kPadding);
    return std::max(ComposerStyle::control, content);
}

QSize ComposerTextEdit::sizeHint() const
{
    return QSize(200, heightForLines());
}

QSize ComposerTextEdit::minimumSizeHint() const
{
    return QSize(40, ComposerStyle::control);
}

// The base class knows only text, so without this override Paste would not be offered for a
// clipboard that holds just a picture. The enabled flag plays no part here; insertFromMimeData()
// applies it.
bool ComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (!source)
        return false;
    for (const ConversationDropItem& item : ConversationDropItem::from(*source))
        if (item.isImage())
            return true;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void ComposerTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source)
        return;
    QList<ConversationDropItem> pictures;
    QStringList texts;
    const QList<ConversationDropItem> items = ConversationDropItem::from(*source);
    for (const ConversationDropItem& item : items) {
        if (item.isImage())
            pictures.append(item);
        else if (item.fileURL)
            texts.append(item.fileURL->toString());
        else if (item.types.contains(QStringLiteral("text/plain")))
            texts.append(QString::fromUtf8(item.data));
    }
    // With no picture the base class handles the paste itself; the texts gathered above are used
    // only for a mixed paste.
    if (pictures.isEmpty()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Pictures never become text. A disabled host swallows them.
    if (enabled_) {
        // Only the first paste queues a delivery, and later ones join it. Two pastes of 1 and 2
        // pictures in the same turn of the event loop arrive as one list of 3.
        const bool first = pending_.isEmpty();
        pending_.append(pictures);
        if (first)
            QMetaObject::invokeMethod(this, &ComposerTextEdit::deliverPaste, Qt::QueuedConnection);
    }
    if (!texts.isEmpty())
        textCursor().insertText(texts.join(u'\n'));
}

void ComposerTextEdit::deliverPaste()
{
    // Everything pasted before this turn of the event loop goes out as one hand-over.
    const QList<ConversationDropItem> pictures = std::exchange(pending_, {});
    if (enabled_ && !pictures.isEmpty())
        emit receive(pictures);
}

// One passing item is enough to accept the whole drop.
bool ComposerTextEdit::acceptsDrop(const QMimeData* mime) const
{
    if (!enabled_ || !mime)
        return false;
    const QList<ConversationDropItem> items = ConversationDropItem::from(*mime);
    return std::any_of(items.begin(), items.end(),
                       [](const ConversationDropItem& item) { return item.passesDropTest(); });
}

void ComposerTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrop(event->mimeData())) {
        // Copy is set explicitly, because a source that is told its data was moved may delete the
        // original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Qt asks again on every move, so the test is repeated here; the base class would judge the drag
// by its text instead.
void ComposerTextEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ComposerTextEdit::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Every item goes, also those that fail the test: the receiver filters.
    emit receive(ConversationDropItem::from(*event->mimeData()));
}

void ComposerTextEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier. Without masking it out, that key would not
    // count as unmodified and would not send.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && !composing_) {
        event->accept();
        emit returnPressed();
        return;
    }
    if (enter && (modifiers & (Qt::ShiftModifier | Qt::AltModifier))) {
        // insertText() replaces any selection and turns the newline into a new paragraph, which
        // heightForLines() counts.
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Return finishes an unfinished composition instead of sending it.
    composing_ = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ComposerTextEdit::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QPlainTextEdit::mousePressEvent(event);
}

} // namespace tessary
