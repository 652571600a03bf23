#include "Tessary/features/chat/ui/ConversationTextLayoutCache.h"

#include <QTextLine>

#include <cmath>

namespace tessary {

namespace {

// A text layout breaks lines only at the Unicode line separator and shows a newline as a space, so
// each line break becomes a separator; a blank line between paragraphs stays an empty line. The
// length stays the same, so link positions found in the original text still hold.
QString withLineBreaks(QString text)
{
    QChar* c = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (c[i].unicode()) {
        case u'\r':
            // "\r\n" is one break: the return takes no room.
            c[i] = i + 1 < text.size() && c[i + 1] == u'\n' ? QChar(0x200B) : QChar::LineSeparator;
            break;
        case u'\n':
        case 0x0B:
        case 0x0C:
        case 0x85:
        case QChar::ParagraphSeparator: c[i] = QChar::LineSeparator; break;
        default: break;
        }
    }
    return text;
}

} // namespace

const ConversationLinkMatch* ConversationTextBlock::linkAt(QPointF point) const
{
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (point.y() < line.y() || point.y() >= line.y() + line.height())
            continue;
        if (point.x() < line.x() || point.x() > line.x() + line.naturalTextWidth())
            return nullptr;
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const ConversationLinkMatch& link : links) {
            if (position >= link.start && position < link.start + link.length)
                return &link;
        }
        return nullptr;
    }
    return nullptr;
}

ConversationTextLayoutCache::ConversationTextLayoutCache(int capacity) : cache_(capacity) { }

std::shared_ptr<ConversationTextBlock> ConversationTextLayoutCache::layOut(const QString& text, double width,
                                                                           const QFont& font, bool links)
{
    auto block = std::make_shared<ConversationTextBlock>();
    block->width = width;
    block->layout.setText(withLineBreaks(text));
    block->layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    block->layout.setTextOption(option);
    block->layout.setCacheEnabled(true);
    block->layout.beginLayout();
    double y = 0;
    double widest = 0;
    for (;;) {
        QTextLine line = block->layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    block->layout.endLayout();
    block->size = QSizeF(std::ceil(widest), std::ceil(y));
    if (links)
        block->links = ConversationMessageText::linkedText(text);
    return block;
}

std::shared_ptr<const ConversationTextBlock> ConversationTextLayoutCache::block(const QString& text, double width,
                                                                                const QFont& font, bool links)
{
    Key key{text, int(std::floor(width)), font.key(), links};
    if (Entry* hit = cache_.object(key))
        return hit->block;
    ++layouts_;
    auto made = layOut(text, std::floor(width), font, links);
    // Cost by text size, so a few long texts don't crowd out many short ones.
    cache_.insert(key, new Entry{made}, 1 + int(text.size() / 2000));
    return made;
}

} // namespace tessary
