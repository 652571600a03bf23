/*
 * Turns one timeline row into a list of positioned parts, which are then painted and hit-tested
 * without measuring the row again. make() does the measuring and takes pictures, previews and
 * progress from the context, so the result is a snapshot that has to be made anew when the width
 * or any of that state changes. paint() and hit() both read the rectangles stored in the parts, in
 * coordinates with the row's top left at (0, 0). Several offsets inside a part are worked out
 * separately in measuring, painting and hit-testing, and these must be changed together.
 * estimate() gives a rough height from character counts where no layout has been made.
 */
#include "Tessary/features/chat/ui/ConversationRowLayout.h"

#include "Tessary/features/chat/ChatStyle.h"
#include "Tessary/features/chat/ConversationMessageText.h"
#include "Tessary/features/chat/ConversationWorkingIndicatorMotion.h"
#include "Tessary/features/chat/ui/ConversationBubbleShape.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeSetupLink.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tessary {

namespace {

using Part = ConversationRowLayout::Part;
using Kind = Part::Kind;
using RowKind = ConversationTimelineRows::Kind;

constexpr double partsGap = 8; // between a message and the cards under it
constexpr double cardRadius = 16;
constexpr double cardPadding = 12;

QFont body()
{
    return MiniDesignText::font(TextStyle::body);
}
QFont subheadline(QFont::Weight weight = QFont::Normal)
{
    return MiniDesignText::font(TextStyle::subheadline, weight);
}
QFont caption(QFont::Weight weight = QFont::Normal)
{
    return MiniDesignText::font(TextStyle::caption, weight);
}
QFont footnote(QFont::Weight weight = QFont::Normal)
{
    return MiniDesignText::font(TextStyle::footnote, weight);
}

// Rounded up to a whole unit, so stacked lines don't lose a fraction of their height.
double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// One line for each part of the transcript, such as "Ann: Hello"; a part without a speaker is its
// text alone.
QString callText(const ConversationVoiceTranscript& call)
{
    QStringList lines;
    for (const auto& part : call.transcript)
        lines << (part.speaker.isEmpty() ? part.text : part.speaker + QStringLiteral(": ") + part.text);
    return lines.join(u'\n');
}

// A file row: the name on up to two lines and a line of state under it.
double attachmentHeight(double width, const QString& name)
{
    // The fixed 54 is the icon (24), its gap (10), the gap before the trailing symbol (4) and that
    // symbol (16). paint() takes off the same amount as 34 on the left and 20 on the right, so
    // both reach the same decision on one or two lines. The floor of 1 keeps the width positive in
    // a very narrow row.
    const double textWidth = std::max(1.0, width - 2 * ChatStyle::attachmentPadding - 24 - 10 - 4 - 16);
    const QFontMetricsF metrics(subheadline());
    // A name longer than two lines still counts as two, because paint() elides it to fit.
    const int lines = metrics.horizontalAdvance(name) > textWidth ? 2 : 1;
    const double content = lines * metrics.height() + 3 + lineHeight(caption());
    return std::max(ChatStyle::attachmentMinHeight, std::ceil(content + 2 * ChatStyle::attachmentPadding));
}

// Shrinks a size to the limits, keeping its proportions, and never enlarges it. Height is limited
// first, then width: 4000 x 1000 within 300 x 400 becomes 1600 x 400 and then 300 x 75. An empty
// size gives an invalid QSizeF.
QSizeF fitted(QSize image, double maxWidth, double maxHeight)
{
    if (image.isEmpty())
        return {};
    QSizeF size(image);
    if (size.height() > maxHeight)
        size = size.scaled(QSizeF(size.width(), maxHeight), Qt::KeepAspectRatio);
    if (size.width() > maxWidth)
        size = size.scaled(QSizeF(maxWidth, size.height()), Qt::KeepAspectRatio);
    return QSizeF(std::floor(size.width()), std::floor(size.height()));
}

// Fills the fields that simple parts share. Anything else, such as the picture, file or enabled
// state, is set by the caller afterwards.
Part cardPart(Kind kind, QRectF rect, QString title, QString subtitle, QUrl url = {})
{
    Part p;
    p.kind = kind;
    p.rect = rect;
    p.title = std::move(title);
    p.subtitle = std::move(subtitle);
    p.url = std::move(url);
    return p;
}

// Wraps the transcript to the card's width less its padding, then derives the height from the
// wrapped text: padding, heading line, a gap of 6, text, padding. paint() and hit() rebuild the
// text's origin from the same padding, heading and gap, so a change here has to be made there too.
Part callPart(const ConversationVoiceTranscript& call, double y, double width, ConversationTextLayoutCache& texts)
{
    Part p;
    p.kind = Kind::callCard;
    p.title = QObject::tr("Voice call");
    p.block = texts.block(callText(call), width - 2 * cardPadding, footnote());
    const double height =
        cardPadding + lineHeight(footnote(QFont::DemiBold)) + 6 + p.block->size.height() + cardPadding;
    p.rect = QRectF(0, y, width, height);
    return p;
}

Part browserPart(const ConversationBrowser& browser, double y, double width, const ConversationRowContext& context)
{
    // Without a browserFinished callback the card reads as still working.
    const bool finished = context.browserFinished && context.browserFinished(browser);
    return cardPart(Kind::browserCard, QRectF(0, y, width, 56), QObject::tr("Live browser"),
                    finished ? QObject::tr("Finished") : QObject::tr("Working…"));
}

// Lays a message out from top to bottom: day header, bubble, time, delivery state, then cards for
// calls and browsers. The bubble's contents are first stacked from (0, 0) and moved into place
// later, because the bubble's width, and with it the left edge of an outgoing one, is known only
// once the widest item has been measured.
void layOutMessage(ConversationRowLayout& layout, const ConversationMessage& message,
                   const ConversationTimelineRows::Row& row, int rowIndex, double width,
                   const ConversationRowContext& context)
{
    // Dereferenced without a check, so the context must carry a text cache for message rows; call
    // rows need it as well.
    ConversationTextLayoutCache& texts = *context.texts;
    double y = 0;
    // Both a missing callback and an empty answer mean no header, and then no space is kept for
    // one.
    if (const auto header = context.dayHeader ? context.dayHeader(rowIndex) : std::nullopt) {
        const double h = ChatStyle::dayHeaderPadding * 2 + lineHeight(MiniDesignText::systemFont(12, QFont::Medium));
        layout.parts.push_back(cardPart(Kind::dayHeader, QRectF(0, y, width, h), *header, {}));
        y += h + partsGap;
    }

    const bool outgoing = message.role == u"user";
    layout.outgoing = outgoing;
    const double fraction = outgoing ? ChatStyle::outgoingWidthFraction : ChatStyle::incomingWidthFraction;
    const double leading = outgoing ? ChatStyle::outgoingLeading : ChatStyle::incomingSide;
    const double trailing = outgoing ? ChatStyle::outgoingTrailing : ChatStyle::incomingSide;
    const double maxBubble = std::floor(width * fraction);
    // The width that content may take inside the widest bubble allowed. The floor of 1 keeps text
    // wrapping at a positive width when the paddings use up the whole bubble.
    const double inner = std::max(1.0, maxBubble - leading - trailing);

    // The content stack, at (0, 0) of the bubble's content.
    std::vector<Part> items;
    double cy = 0;
    double natural = 0;
    // Stacks a part under the previous one and records the widest so far. The spacing goes in only
    // between parts, so the first starts at 0 and none trails the last: heights 20 and 30 give 50
    // plus one spacing.
    const auto add = [&](Part part) {
        if (!items.empty())
            cy += ChatStyle::contentSpacing;
        part.rect.moveTop(cy);
        cy += part.rect.height();
        natural = std::max(natural, part.rect.width());
        items.push_back(std::move(part));
    };

    if (const auto chip = message.attachedContext()) {
        const QFontMetricsF title(subheadline(QFont::Medium));
        const bool subtitle = chip->subtitle && !chip->subtitle->isEmpty();
        const double textHeight = title.height() + (subtitle ? 2 + lineHeight(caption()) : 0);
        const double textWidth = std::max(title.horizontalAdvance(chip->title),
                                          subtitle ? QFontMetricsF(caption()).horizontalAdvance(*chip->subtitle) : 0.0);
        // Padding 10, icon 24, gap 8, text, padding 10: a text 100 wide gives a chip of 152, or
        // less if the bubble's inner width is smaller. paint() takes the same 52 off again for its
        // text area and elides what doesn't fit.
        const double chipWidth = std::min(inner, std::ceil(10 + 24 + 8 + textWidth + 10));
        add(cardPart(Kind::context, QRectF(0, 0, chipWidth, std::ceil(std::max(24.0, textHeight) + 12)), chip->title,
                     chip->subtitle.value_or(QString())));
    }
    for (const ConversationContent& content : message.displayContent()) {
        if (content.file) {
            const ConversationFile& file = *content.file;
            const bool opening = context.openingFileURL == file.url;
            if (content.type == u"image") {
                const ConversationImagePreview preview =
                    context.imagePreview ? context.imagePreview(file.url) : ConversationImagePreview{};
                Part part;
                part.file = file;
                part.opening = opening;
                // A preview marked as loaded but holding a null picture is treated as not loaded
                // and gets the placeholder.
                if (preview.state == ConversationImagePreview::State::loaded && !preview.image.isNull()) {
                    part.kind = Kind::image;
                    part.image = preview.image;
                    // Dividing by the device pixel ratio gives the logical size: a picture 800
                    // pixels wide at ratio 2 is laid out as 400 wide before it is fitted.
                    const QSizeF size = fitted(preview.image.size() / preview.image.devicePixelRatio(), inner,
                                               ChatStyle::imageMaxHeight);
                    part.rect = QRectF(QPointF(), size);
                } else {
                    part.kind = Kind::imagePlaceholder;
                    // Separates a failed download, which is painted with a retry label and can be
                    // clicked, from one still loading, which does nothing when clicked.
                    part.failed = preview.state == ConversationImagePreview::State::failed;
                    part.rect = QRectF(0, 0, std::min(inner, ChatStyle::imagePlaceholderWidth),
                                       ChatStyle::imagePlaceholderHeight);
                }
                add(std::move(part));
            } else {
                Part part;
                part.kind = Kind::attachment;
                part.file = file;
                part.opening = opening;
                part.title = file.filename;
                // An attachment takes the full inner width whatever the length of its name, so a
                // message that has one gets a bubble of the full allowed width.
                part.rect = QRectF(0, 0, inner, attachmentHeight(inner, file.filename));
                add(std::move(part));
            }
            continue;
        }
        // Skipping empty text avoids an empty part that would still add a spacing to the bubble.
        if (content.text.isEmpty())
            continue;
        Part text;
        text.kind = Kind::text;
        // The block is wrapped to the inner width, but the part takes the block's own size, so
        // short text leaves the bubble narrow.
        text.block = texts.block(content.text, inner, body());
        text.rect = QRectF(QPointF(), text.block->size);
        add(std::move(text));
        // A link card shows only once its preview and picture are both in.
        const auto linkCard = [&](Kind kind, const QUrl& url) {
            const auto preview = context.linkPreview ? context.linkPreview(url) : std::nullopt;
            if (!preview)
                return;
            Part card = cardPart(kind, QRectF(0, 0, inner, preview->height(inner)), preview->title, {}, url);
            // The height comes from the preview for this width. The link is kept in the card, as
            // hit() hands it back when the card is clicked.
            card.image = preview->image;
            add(std::move(card));
        };
        for (const QUrl& url : ConversationMessageText::setupLinkURLs(content.text, message.role)) {
            // A link found in the text gets a card only if it also parses as a set-up link;
            // otherwise it stays plain text in the message.
            if (NativeSetupLink::parse(url))
                linkCard(Kind::setupCard, url);
        }
        for (const NativeVaultRequestLink& link :
             ConversationMessageText::vaultRequestLinks(content.text, message.role))
            linkCard(Kind::vaultCard, ConversationMessageText::vaultRequestTarget(link));
    }
    for (const ConversationPreparedImage& attachment : message.localAttachments) {
        // The answer has three cases: a picture, a null picture (none can be shown) and no value
        // (still decoding). Without a callback the null picture is used, so the attachment is
        // listed by name rather than waiting for a picture.
        const std::optional<QImage> image = context.localImage ? context.localImage(attachment) : QImage();
        // Prepared pictures are shown at half their pixels, as they are decoded for double density.
        const QSize pixels(int(attachment.pixelWidth), int(attachment.pixelHeight));
        Part part;
        if (image && !image->isNull()) {
            part.kind = Kind::localImage;
            part.image = *image;
            part.rect =
                QRectF(QPointF(), fitted(image->size() / image->devicePixelRatio(), inner, ChatStyle::imageMaxHeight));
        } else if (!image && !pixels.isEmpty()) {
            // Still decoding: its place is kept at its size, so the bubble doesn't jump when it arrives.
            part.kind = Kind::localImage;
            // A prepared picture of 1200 x 800 pixels reserves 600 x 400 before fitting.
            // part.image stays null, which paint() shows as a faint block.
            part.rect = QRectF(QPointF(), fitted(pixels / 2, inner, ChatStyle::imageMaxHeight));
        } else {
            part.kind = Kind::localFile;
            part.title = attachment.filename;
            // Icon 24 and gap 8, the same 32 that paint() leaves before the name. A longer name is
            // capped at the inner width and elided in the middle.
            const double w = 24 + 8 + QFontMetricsF(subheadline()).horizontalAdvance(attachment.filename);
            part.rect = QRectF(0, 0, std::min(inner, std::ceil(w)), std::max(24.0, lineHeight(subheadline())));
        }
        add(std::move(part));
    }

    // The bubble hugs its widest item. With a maxBubble of 300 and side paddings of 30 together,
    // content 100 wide gives a bubble of 130, and content filling the inner 270 gives the full
    // 300.
    const double bubbleWidth = std::min(maxBubble, std::ceil(natural) + leading + trailing);
    const double bubbleHeight = cy + 2 * ChatStyle::bubbleVertical;
    // Outgoing bubbles sit against the row's right edge, incoming ones against its left.
    const double bubbleX = outgoing ? width - bubbleWidth : 0;
    layout.bubble = QRectF(bubbleX, y, bubbleWidth, bubbleHeight);
    for (Part& part : items) {
        // Moves each item from the bubble's own coordinates to the row's, which paint() and hit()
        // expect. It has to come after bubbleX is known and must happen once for each item.
        part.rect.translate(bubbleX + leading, y + ChatStyle::bubbleVertical);
        layout.parts.push_back(std::move(part));
    }
    y += bubbleHeight;

    if (const auto time = message.timestamp()) {
        y += ChatStyle::rowPartsSpacing;
        const QFont font = MiniDesignText::systemFont(ChatStyle::timePoints, QFont::Normal);
        const QString text = ConversationMessageText::timeOfDay(*time);
        const double w = std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 2 * ChatStyle::timeSidePadding;
        // The subtitle carries the spoken form of the time; paint() draws only the title.
        Part part = cardPart(Kind::time, QRectF(outgoing ? width - w : 0, y, w, lineHeight(font)), text,
                             ConversationMessageText::spokenTime(*time));
        y += part.rect.height();
        layout.parts.push_back(std::move(part));
    }
    if (message.delivery == ConversationDeliveryState::uncertain) {
        y += ChatStyle::rowPartsSpacing;
        const QString text = context.isCheckingDelivery ? QObject::tr("Checking delivery…")
                                                        : QObject::tr("Delivery unconfirmed · Retry");
        const double w = std::ceil(QFontMetricsF(caption()).horizontalAdvance(text));
        // Retry can be clicked, so it is at least 24 high even if the caption font is lower. The
        // checking text reacts to nothing and keeps its line height.
        const double h = context.isCheckingDelivery ? lineHeight(caption()) : std::max(lineHeight(caption()), 24.0);
        Part part = cardPart(context.isCheckingDelivery ? Kind::checkingDelivery : Kind::retry,
                             QRectF(outgoing ? width - w : 0, y, w, h), text, {});
        y += h;
        layout.parts.push_back(std::move(part));
    }
    // Calls and browsers are laid out below the bubble at the full row width, not within the
    // bubble's width limit.
    for (const ConversationVoiceTranscript* call : row.calls) {
        y += partsGap;
        Part part = callPart(*call, y, width, texts);
        y += part.rect.height();
        layout.parts.push_back(std::move(part));
    }
    for (const ConversationBrowser* browser : row.browsers) {
        y += partsGap;
        Part part = browserPart(*browser, y, width, context);
        y += part.rect.height();
        layout.parts.push_back(std::move(part));
    }
    layout.height = std::ceil(y);
    // Also decides whether hit() reports the message as copyable: with an empty string that
    // fallback is off.
    layout.copyableText = message.copyableText();
    layout.accessibleText =
        (outgoing ? QObject::tr("You") : QObject::tr("Assistant")) + QStringLiteral(": ") + layout.copyableText;
}

// Resolves the colour at the time of painting. Parts store no colours, so a change of appearance
// needs a repaint but no new layout.
QColor tinted(const DynamicColour& colour, double opacity = 1.0)
{
    return KitPainting::faded(colour.current(), opacity);
}

void paintCard(QPainter& p, const Part& part, const QString& symbol)
{
    KitPainting::fill(p, part.rect, cardRadius, Palette::surface().current());
    KitPainting::strokeInside(p, part.rect, cardRadius, Palette::separator().current());
    const QRectF glyph(part.rect.left() + cardPadding, part.rect.center().y() - 11, 22, 22);
    SystemSymbol::paint(p, glyph, symbol, Palette::secondaryText().current(), 17);
    const double x = glyph.right() + 10;
    // The text starts 44 from the card's left (12 + 22 + 10) and stops 30 before its right, so a
    // card 300 wide leaves 226. Title and subtitle share this area, one at its top and one at its
    // bottom, each elided to a single line.
    const QRectF texts(x, part.rect.top() + 10, part.rect.right() - x - 30, part.rect.height() - 20);
    p.setFont(subheadline(QFont::DemiBold));
    p.setPen(Palette::primaryText().current());
    p.drawText(texts, Qt::AlignLeft | Qt::AlignTop,
               QFontMetricsF(p.font()).elidedText(part.title, Qt::ElideRight, texts.width()));
    p.setFont(caption());
    p.setPen(Palette::secondaryText().current());
    p.drawText(texts, Qt::AlignLeft | Qt::AlignBottom,
               QFontMetricsF(p.font()).elidedText(part.subtitle, Qt::ElideRight, texts.width()));
    if (part.kind != Kind::browserCard) {
        SystemSymbol::paint(p, QRectF(part.rect.right() - 28, part.rect.center().y() - 8, 16, 16),
                            QStringLiteral("chevron.right"), Palette::tertiaryText().current(), 12);
    }
}

} // namespace

// Each kind of row reads its own pointer or optional (file, browser, call or message) without
// checking it, so the row must carry the value its kind names. For a message, rowIndex serves only
// to ask the context for a day header.
ConversationRowLayout ConversationRowLayout::make(const ConversationTimelineRows::Row& row, int rowIndex, double width,
                                                  const ConversationRowContext& context)
{
    ConversationRowLayout layout;
    layout.kind = row.kind;
    switch (row.kind) {
    case RowKind::loadControl: {
        Part part =
            cardPart(Kind::loadControl, QRectF(0, 0, width, 44),
                     context.isLoadingOlder ? QObject::tr("Loading…") : QObject::tr("Load earlier messages"), {});
        // While older messages load, the control stays in place but is disabled: hit() still
        // reports it, with enabled false.
        part.enabled = !context.isLoadingOlder;
        layout.accessibleText = part.title;
        layout.parts.push_back(std::move(part));
        layout.height = 44;
        break;
    }
    case RowKind::earlierDownload: {
        Part part;
        // Uses the same kind of part as a file inside a bubble, so painting and clicking need no
        // case of their own; here it spans the whole row.
        part.kind = Kind::attachment;
        part.file = *row.file;
        part.title = row.file->filename;
        part.opening = context.openingFileURL == row.file->url;
        part.rect = QRectF(0, 0, width, attachmentHeight(width, row.file->filename));
        layout.height = part.rect.height();
        layout.accessibleText = row.file->filename;
        layout.parts.push_back(std::move(part));
        break;
    }
    case RowKind::browser: {
        Part part = browserPart(*row.browser, 0, width, context);
        layout.height = part.rect.height();
        layout.accessibleText = part.title;
        layout.parts.push_back(std::move(part));
        break;
    }
    case RowKind::call: {
        Part part = callPart(*row.call, 0, width, *context.texts);
        layout.height = part.rect.height();
        // Reads the transcript back from the laid-out block, so the accessible text follows what
        // is shown on the card.
        layout.accessibleText = part.title + QStringLiteral(": ") + part.block->layout.text();
        layout.parts.push_back(std::move(part));
        break;
    }
    case RowKind::working: {
        Part part;
        part.kind = Kind::working;
        part.rect = QRectF(ChatStyle::indicatorLeading, 0, ChatStyle::indicatorWidth, ChatStyle::indicatorHeight);
        layout.parts.push_back(std::move(part));
        layout.height = ChatStyle::indicatorHeight;
        break;
    }
    case RowKind::message: layOutMessage(layout, *row.message, row, rowIndex, width, context); break;
    }
    return layout;
}

// Guesses a height without measuring any text, so it can differ from the height make() finds. Day
// headers, the attached context, link cards and local attachments aren't counted for a message.
double ConversationRowLayout::estimate(const ConversationTimelineRows::Row& row, double width)
{
    switch (row.kind) {
    case RowKind::loadControl: return 44;
    case RowKind::earlierDownload: return 64;
    case RowKind::browser: return 56;
    case RowKind::call: return 90;
    case RowKind::working: return ChatStyle::indicatorHeight;
    case RowKind::message: break;
    }
    // Characters a line holds at the body size, and the lines the text needs.
    qsizetype characters = 0;
    double extra = 0;
    for (const ConversationContent& content : row.message->content) {
        // A file adds a flat 130 whether it is a picture or an attachment row; only text adds to
        // the character count.
        if (content.file)
            extra += 130;
        else
            characters += content.text.size();
    }
    // Takes 86% of the row's width and 8.5 for each character: a width of 400 gives about 40.5
    // characters a line, so 100 characters count as 3 lines, or 66 of height. The floor of 10
    // keeps the division sensible for a tiny or zero width.
    const double perLine = std::max(10.0, width * 0.86 / 8.5);
    const double lines = std::max(1.0, std::ceil(double(characters) / perLine));
    // Each call adds 98 and each browser 64, which are the estimates of 90 and 56 for such rows
    // plus the gap of 8 above a card.
    return std::ceil(lines * 22 + 2 * ChatStyle::bubbleVertical + 20 + extra + double(row.calls.size()) * 98
                     + double(row.browsers.size()) * 64);
}

// Draws the parts at the given origin and restores the painter's state at the end. elapsed drives
// the spinners and the working dots, so a row showing either has to be repainted as time passes;
// reduceMotion affects only the dots.
void ConversationRowLayout::paint(QPainter& p, QPointF origin, double elapsed, bool reduceMotion) const
{
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const DynamicColour& ink = outgoing ? Palette::elevatedSurface() : Palette::primaryText();
    // On an outgoing bubble links have the same colour as the text and stand out by their
    // underline alone.
    const DynamicColour& tint = outgoing ? Palette::elevatedSurface() : Palette::accent();
    // Filled before the parts, which are drawn on top of it. An incoming message has a bubble
    // rectangle too, but gets no fill.
    if (kind == RowKind::message && outgoing)
        p.fillPath(conversationOutgoingBubble(bubble, ChatStyle::bubbleRadius), Palette::accent().current());

    for (const Part& part : parts) {
        switch (part.kind) {
        case Kind::dayHeader:
            p.setFont(MiniDesignText::systemFont(ChatStyle::dayHeaderPoints, QFont::Medium));
            p.setPen(Palette::secondaryText().current());
            p.drawText(part.rect, Qt::AlignCenter, part.title);
            break;
        case Kind::context: {
            KitPainting::fill(p, part.rect, 14, tinted(ink, 0.055));
            const QRectF icon(part.rect.left() + 10, part.rect.center().y() - 12, 24, 24);
            KitPainting::fill(p, icon, 6, tinted(ink, 0.12));
            const QRectF texts(icon.right() + 8, part.rect.top() + 6, part.rect.right() - icon.right() - 18,
                               part.rect.height() - 12);
            p.setPen(ink.current());
            p.setFont(subheadline(QFont::Medium));
            const QFontMetricsF metrics(p.font());
            // A title without a subtitle is centred vertically; with one, it moves to the top and
            // leaves the bottom to the subtitle.
            p.drawText(texts, Qt::AlignLeft | (part.subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop),
                       metrics.elidedText(part.title, Qt::ElideRight, texts.width()));
            if (!part.subtitle.isEmpty()) {
                p.setFont(caption());
                p.setPen(tinted(ink, 0.75));
                p.drawText(texts, Qt::AlignLeft | Qt::AlignBottom,
                           QFontMetricsF(p.font()).elidedText(part.subtitle, Qt::ElideRight, texts.width()));
            }
            break;
        }
        case Kind::text: {
            // Link colours are passed along with the draw call rather than set on the block's
            // layout, because they depend on whether the message is outgoing and on the current
            // palette.
            QVector<QTextLayout::FormatRange> links;
            for (const ConversationLinkMatch& link : part.block->links) {
                QTextLayout::FormatRange range;
                range.start = int(link.start);
                range.length = int(link.length);
                range.format.setForeground(tint.current());
                range.format.setFontUnderline(true);
                links.push_back(range);
            }
            p.setPen(ink.current());
            part.block->layout.draw(&p, part.rect.topLeft(), links);
            break;
        }
        case Kind::image:
        case Kind::localImage: {
            // This is a local picture still being decoded: its reserved space is filled faintly
            // until a new layout brings the picture.
            if (part.image.isNull()) {
                KitPainting::fill(p, part.rect, ChatStyle::imageRadius, tinted(ink, 0.06));
                break;
            }
            // The inner save and restore limit the rounded clip to the picture. Without them the
            // clip would also cut off the parts painted afterwards.
            p.save();
            p.setClipPath(KitPainting::continuousRect(part.rect, ChatStyle::imageRadius));
            p.drawImage(part.rect, part.image);
            p.restore();
            if (part.opening) {
                p.setFont(caption());
                const QString text = QObject::tr("Opening…");
                // The 44 beside the text is 10 of padding, the spinner's 16, a gap of 8 and 10 of
                // padding, so a text 60 wide gives a capsule of 104. The text's inset of 34 below
                // is the first three of these.
                const double w = QFontMetricsF(p.font()).horizontalAdvance(text) + 16 + 8 + 20;
                const QRectF capsule(part.rect.center().x() - w / 2, part.rect.center().y() - 17, w, 34);
                KitPainting::fill(p, capsule, 17, KitPainting::faded(Palette::surface().current(), 0.85));
                // Only the fraction of elapsed is used, so the spinner's phase repeats after each
                // whole unit: 12.25 gives 0.25.
                ProgressSpinner::paint(p, QRectF(capsule.left() + 10, capsule.top() + 9, 16, 16),
                                       Palette::primaryText().current(), std::fmod(elapsed, 1.0));
                p.setPen(Palette::primaryText().current());
                p.drawText(capsule.adjusted(34, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            }
            break;
        }
        case Kind::imagePlaceholder: {
            KitPainting::fill(p, part.rect, ChatStyle::imageRadius, tinted(ink, 0.06));
            const QPointF c = part.rect.center();
            p.setFont(caption());
            p.setPen(ink.current());
            // The same flag makes hit() return retryImage, so the retry label appears exactly when
            // a click can retry.
            if (part.failed) {
                SystemSymbol::paint(p, QRectF(c.x() - 12, c.y() - 24, 24, 24), QStringLiteral("photo"), ink.current(),
                                    17);
                p.setPen(tint.current());
                p.drawText(QRectF(part.rect.left(), c.y() + 4, part.rect.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                           QObject::tr("Retry image"));
            } else {
                ProgressSpinner::paint(p, QRectF(c.x() - 10, c.y() - 24, 20, 20), ink.current(),
                                       std::fmod(elapsed, 1.0));
                p.drawText(QRectF(part.rect.left(), c.y() + 4, part.rect.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                           QObject::tr("Loading image…"));
            }
            break;
        }
        case Kind::attachment: {
            KitPainting::fill(p, part.rect, ChatStyle::imageRadius, tinted(ink, 0.05));
            KitPainting::strokeInside(p, part.rect, ChatStyle::imageRadius, tinted(ink, 0.15));
            const double pad = ChatStyle::attachmentPadding;
            SystemSymbol::paint(p, QRectF(part.rect.left() + pad, part.rect.center().y() - 12, 24, 24),
                                QStringLiteral("paperclip"), ink.current(), 17);
            // Its width has to equal the text width in attachmentHeight(); otherwise a name could
            // wrap to two lines in a row measured for one.
            const QRectF texts(part.rect.left() + pad + 34, part.rect.top() + pad,
                               part.rect.width() - 2 * pad - 34 - 20, part.rect.height() - 2 * pad);
            p.setFont(subheadline());
            p.setPen(ink.current());
            const QFontMetricsF metrics(p.font());
            const bool twoLines = metrics.horizontalAdvance(part.title) > texts.width();
            const QRectF name(texts.left(), texts.top(), texts.width(), metrics.height() * (twoLines ? 2 : 1));
            // A two-line name is elided to 1.9 widths instead of 2, as a line may break before it
            // is quite full: at a width of 200 it is cut to 380. Eliding in the middle keeps the
            // end of the name, and so its extension, in view.
            p.drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                       metrics.elidedText(part.title, Qt::ElideMiddle, texts.width() * (twoLines ? 1.9 : 1.0)));
            p.setFont(caption());
            p.setPen(tinted(ink, 0.7));
            p.drawText(QRectF(texts.left(), name.bottom() + 3, texts.width(), lineHeight(caption())), Qt::AlignLeft,
                       part.opening ? QObject::tr("Opening…") : QObject::tr("Open attachment"));
            const QRectF trailing(part.rect.right() - pad - 16, part.rect.center().y() - 8, 16, 16);
            // The spinner takes the place of the arrow while the file opens, which is also when
            // hit() reports the part as disabled.
            if (part.opening)
                ProgressSpinner::paint(p, trailing, ink.current(), std::fmod(elapsed, 1.0));
            else
                SystemSymbol::paint(p, trailing, QStringLiteral("chevron.right"), tinted(ink, 0.6), 12, true);
            break;
        }
        case Kind::setupCard:
        // The preview is rebuilt from the title and picture kept in the part, so painting doesn't
        // ask the context for it again.
        case Kind::vaultCard: NativeChatLinkPreview{part.title, part.image}.paint(p, part.rect); break;
        case Kind::localFile:
            SystemSymbol::paint(p, QRectF(part.rect.left(), part.rect.center().y() - 12, 24, 24), QStringLiteral("doc"),
                                ink.current(), 17);
            p.setFont(subheadline());
            p.setPen(ink.current());
            p.drawText(part.rect.adjusted(32, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(p.font()).elidedText(part.title, Qt::ElideMiddle, part.rect.width() - 32));
            break;
        case Kind::time:
            p.setFont(MiniDesignText::systemFont(ChatStyle::timePoints, QFont::Normal));
            p.setPen(Palette::tertiaryText().current());
            p.drawText(part.rect, Qt::AlignCenter, part.title);
            break;
        case Kind::checkingDelivery:
            p.setFont(caption());
            p.setPen(Palette::secondaryText().current());
            p.drawText(part.rect, Qt::AlignLeft | Qt::AlignVCenter, part.title);
            break;
        case Kind::retry:
            p.setFont(caption());
            p.setPen(Palette::destructive().current());
            p.drawText(part.rect, Qt::AlignLeft | Qt::AlignVCenter, part.title);
            break;
        // The card has a surface of its own, so its text and links use the normal palette colours
        // rather than ink and tint, even under an outgoing message.
        case Kind::callCard: {
            KitPainting::fill(p, part.rect, cardRadius, Palette::surface().current());
            KitPainting::strokeInside(p, part.rect, cardRadius, Palette::separator().current());
            p.setFont(footnote(QFont::DemiBold));
            p.setPen(Palette::secondaryText().current());
            p.drawText(part.rect.adjusted(cardPadding, cardPadding, -cardPadding, 0), Qt::AlignLeft | Qt::AlignTop,
                       part.title);
            QVector<QTextLayout::FormatRange> links;
            for (const ConversationLinkMatch& link : part.block->links) {
                QTextLayout::FormatRange range;
                range.start = int(link.start);
                range.length = int(link.length);
                range.format.setForeground(Palette::accent().current());
                range.format.setFontUnderline(true);
                links.push_back(range);
            }
            p.setPen(Palette::primaryText().current());
            // The text's origin is one padding in from the left and, from the top, one padding,
            // the heading line and 6 down. hit() subtracts the same origin, so links are clicked
            // where they are drawn.
            part.block->layout.draw(&p,
                                    QPointF(part.rect.left() + cardPadding,
                                            part.rect.top() + cardPadding + lineHeight(footnote(QFont::DemiBold)) + 6),
                                    links);
            break;
        }
        case Kind::browserCard: paintCard(p, part, QStringLiteral("globe")); break;
        case Kind::loadControl:
            p.setFont(body());
            p.setPen(part.enabled ? Palette::accent().current() : Palette::secondaryText().current());
            p.drawText(part.rect, Qt::AlignCenter, part.title);
            break;
        case Kind::working:
            for (int i = 0; i < ConversationWorkingIndicatorMotion::dots; ++i) {
                const auto dot = ConversationWorkingIndicatorMotion::dot(i, elapsed, reduceMotion);
                const double x = part.rect.left() + i * (ChatStyle::dotSide + ChatStyle::dotSpacing);
                // y grows downwards, so subtracting the lift raises the dot above the part's
                // middle line.
                const double y = part.rect.center().y() - ChatStyle::dotSide / 2 - dot.lift;
                p.setPen(Qt::NoPen);
                p.setBrush(KitPainting::faded(Palette::tertiaryText().current(), dot.opacity));
                p.drawEllipse(QRectF(x, y, ChatStyle::dotSide, ChatStyle::dotSide));
            }
            break;
        }
    }
    p.restore();
}

// Takes a point relative to the row's top left, so the caller has to subtract the origin it gave
// to paint(). Parts are searched from last to first, so where two overlap the one painted on top
// is found.
ConversationRowLayout::Hit ConversationRowLayout::hit(QPointF point) const
{
    Hit result;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const Part& part = *it;
        if (!part.rect.contains(point))
            continue;
        switch (part.kind) {
        case Kind::text: {
            if (const ConversationLinkMatch* link = part.block->linkAt(point - part.rect.topLeft())) {
                result.kind = Hit::Kind::link;
                result.url = link->url;
                return result;
            }
            // Leaves only the switch: text away from a link falls through to the end, where the
            // message can be reported as copyable.
            break;
        }
        case Kind::callCard: {
            const QPointF origin(part.rect.left() + cardPadding,
                                 part.rect.top() + cardPadding + lineHeight(footnote(QFont::DemiBold)) + 6);
            if (const ConversationLinkMatch* link = part.block->linkAt(point - origin)) {
                result.kind = Hit::Kind::link;
                result.url = link->url;
                return result;
            }
            // A click on the card beside its links returns an empty hit, so it doesn't count as a
            // click on the message above it.
            return result;
        }
        case Kind::image:
        case Kind::attachment:
            result.kind = Hit::Kind::file;
            result.file = part.file;
            // While the file opens it is still reported, but disabled, so the caller can tell this
            // from a click on nothing.
            result.enabled = !part.opening;
            return result;
        case Kind::imagePlaceholder:
            if (part.failed) {
                result.kind = Hit::Kind::retryImage;
                result.file = part.file;
            }
            // A picture still loading returns an empty hit here instead of reaching the copyable
            // fallback.
            return result;
        case Kind::retry: result.kind = Hit::Kind::retry; return result;
        case Kind::setupCard:
            result.kind = Hit::Kind::setupCard;
            result.url = part.url;
            return result;
        case Kind::vaultCard:
            result.kind = Hit::Kind::vaultCard;
            result.url = part.url;
            return result;
        case Kind::loadControl:
            result.kind = Hit::Kind::loadControl;
            result.enabled = part.enabled;
            return result;
        // Parts without an action of their own, such as the time, the attached context or a local
        // picture, go on to the fallback below.
        default: break;
        }
    }
    // The fallback covers the message's whole row, the empty space beside the bubble included, as
    // the point isn't compared with the bubble.
    if (kind == RowKind::message && !copyableText.isEmpty())
        result.kind = Hit::Kind::copyable;
    return result;
}

} // namespace tessary
