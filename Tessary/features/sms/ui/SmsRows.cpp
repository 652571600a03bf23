/*
 * Feeds two list views, the SMS conversations and the messages of one conversation, and draws
 * their rows. Each model reads its store on demand and answers by role; the size and paint
 * functions see only those roles, never the store, so what a row shows is decided in `data`. Row
 * counts follow the store through its `rowsChanged` signal. A message bubble is measured by one
 * function, `bubbleLayout`, which the row height, the painting and the link positions share, so
 * the three agree. The status block at a page's foot stands apart from the models and is rebuilt
 * by key.
 */
#include "Tessary/features/sms/ui/SmsRows.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/messaging/SmsInboxStore.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tessary {

namespace {

constexpr int inset = smsRowInset;
constexpr int avatar = 46;
constexpr int bubblePadding = 14;
constexpr int bubbleGap = 7;
// Left free on one side of a bubble, so that outbound bubbles stand to the right and inbound ones
// to the left.
constexpr int sideInset = 28;
// The space under a bubble. It is part of the row: `messageRowSize` adds it and `bubbleRect` takes
// it off again, so the two must use the same value.
constexpr int rowGap = 18;

// Measuring and painting both take their fonts from the functions here. A font changed in one
// place only would make text overflow the height kept for it.
QFont titleFont()
{
    return MiniDesignText::font(TextStyle::body, QFont::DemiBold);
}
QFont snippetFont()
{
    return MiniDesignText::font(TextStyle::subheadline);
}
QFont captionFont()
{
    return MiniDesignText::font(TextStyle::caption);
}
QFont senderFont()
{
    return MiniDesignText::font(TextStyle::caption, QFont::DemiBold);
}
QFont bodyFont()
{
    return MiniDesignText::font(TextStyle::body);
}
QFont linkFont()
{
    return MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold);
}

// An attachment's link is an action: a pill of its own with a clip before its text, not a line of the body.
constexpr int linkPadding = 12;
constexpr int linkSymbol = 14;
constexpr int linkSymbolGap = 6;

int linkHeight()
{
    return std::max(QFontMetrics(linkFont()).height() + 12, 32);
}

// Empty when the timestamp can't be read; callers then leave the time out instead of failing.
std::optional<QDateTime> parsed(const QString& timestamp)
{
    return parseInternetDateTime(timestamp);
}

// The text laid out in `width`, at most `lines` lines (0: all); returns its height.
int layoutText(QTextLayout& layout, int width, int lines)
{
    // Words wrap at their boundaries, but one too long for the line, such as a long URL, breaks
    // inside, so it can't run out of the bubble.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int count = 0;
    while (lines == 0 || count < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();
    // Rounded up, since a height cut down to a whole pixel could clip the last line.
    return int(std::ceil(y));
}

QString drawnBody(const QString& body)
{
    return body.size() > SmsRow::maxDrawnBody ? body.left(SmsRow::maxDrawnBody) + QStringLiteral("…") : body;
}

// The bubble's column inside a row: the page's reading column, its insets inside it.
QRect bubbleRect(const QRect& row, const QString& direction)
{
    // The insets come off after the cap. A row 400 wide, if under the reading width, gives a
    // column of 360 starting at 20; an outbound bubble then starts at 48 and an inbound one ends
    // 28 earlier, both 332 wide. Any other direction keeps the full column.
    const int width = std::min(row.width(), maximumWidth(MiniDesignPageLayout::reader)) - 2 * inset;
    QRect column(row.left() + (row.width() - width) / 2, row.top(), width, row.height() - rowGap);
    if (direction == u"outbound")
        column.setLeft(column.left() + sideInset);
    else if (direction == u"inbound")
        column.setRight(column.right() - sideInset);
    return column;
}

} // namespace

void addReadStatus(QVBoxLayout* lines, const SmsReadTexts& texts, bool loading, bool hasRows,
                   const std::optional<QString>& error, std::function<void()> retry)
{
    // Loading and error are independent: while a failed read is tried again, both the loading line
    // and the notice can show, with the button disabled so that a second read can't be started
    // from it.
    if (loading) {
        if (hasRows)
            lines->addWidget(new MiniDesignLabel(texts.refreshing, MiniDesignText::font(TextStyle::footnote),
                                                 Palette::secondaryText()),
                             0, Qt::AlignHCenter);
        else
            lines->addWidget(new MiniDesignLoading(texts.loading, 4));
    }
    if (error) {
        lines->addWidget(new MiniDesignNotice(texts.failed, *error, QStringLiteral("exclamationmark.circle")));
        auto* again = new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary,
                                           false, std::nullopt, std::nullopt, std::move(retry));
        again->setEnabled(!loading);
        lines->addWidget(again);
    }
}

QVBoxLayout* SmsStatusBlock::rebuild(const QStringList& key)
{
    // Joined with a control character that is not expected in shown text, so that the keys "a",
    // "b" and "ab" stay different.
    QString joined = key.join(u'\x1f');
    if (joined == key_)
        return nullptr;
    key_ = std::move(joined);
    // The rebuild may be set off by a button inside the old block, so the block is hidden at once
    // but deleted only when control is back in the event loop. `block_` is a QPointer and turns
    // null if the page has already destroyed it.
    if (block_) {
        block_->hide();
        block_->deleteLater();
    }
    block_ = new QWidget;
    return flatColumn(block_, 12);
}

void SmsStatusBlock::place()
{
    // Until here the new block has no place in the page, so the page never lays out a half-filled
    // one. Call this only after `rebuild` has returned a layout.
    column_->addWidget(block_);
    block_->show();
}

// ---- conversations ----

SmsThreadRows::SmsThreadRows(const SmsInboxStore& inbox, std::function<QString()> assistantName,
                             std::function<QDateTime()> now, DeviceCalendar device, QObject* parent)
    : ListRows(parent), inbox_(inbox), assistantName_(std::move(assistantName)), now_(std::move(now)),
      device_(std::move(device))
{
    // The count is taken before connecting, and later changes are applied on top of it. The store
    // is held by reference and must outlive this model.
    adoptRows(int(inbox_.threads().size()));
    connect(&inbox_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
}

int SmsThreadRows::rowCount(const QModelIndex& parent) const
{
    // The count this model has followed so far, not the store's own size, so that views are told
    // of a change before they see it. A valid parent has no children, as the list is flat.
    return parent.isValid() ? 0 : followedCount();
}

QVariant SmsThreadRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= followedCount())
        return {};
    const NativeSMSThread& thread = inbox_.threads()[size_t(index.row())];
    // Without a matched contact the title is the formatted number and the initials are empty.
    const std::optional<QString> name = inbox_.matchedName(thread.peer);
    const QString title = name ? *name : formatUSPhone(thread.peer);
    const QString snippet =
        thread.direction == u"outbound" ? assistantName_() + QStringLiteral(": ") + thread.preview : thread.preview;
    // The label is worked out against the current time on each request, so it can change on a
    // repaint though the row itself did not.
    const auto when = parsed(thread.timestamp);
    const QString time = when ? SmsInboxStore::timeLabel(*when, now_(), device_) : QString();
    switch (role) {
    case Qt::DisplayRole: return title;
    case SmsRow::initialsRole: return name ? SmsInboxStore::contactInitials(*name) : QString();
    case SmsRow::snippetRole: return snippet;
    case SmsRow::timeRole: return time;
    case SmsRow::unreadRole: return thread.unread;
    // What a screen reader says: title, time if known, the first 200 characters of the snippet,
    // and the unread state, which is otherwise shown only as a dot.
    case Qt::AccessibleTextRole: {
        QString text = title;
        if (!time.isEmpty())
            text += QStringLiteral(", ") + time;
        text += QStringLiteral(", ") + snippet.left(200);
        if (thread.unread)
            text += QStringLiteral(", Unread");
        return text;
    }
    default: return {};
    }
}

namespace {

QSize threadRowSize(const QStyleOptionViewItem& option, const QModelIndex&)
{
    // Room for two snippet lines is kept even when the snippet is shorter, so all conversation
    // rows are equally high. With a title 20 high and a line spacing of 17 the text takes 20 + 5 +
    // 34 = 59, more than the avatar's 46, and the row is 91. The 16 and the 5 must match the
    // offsets in `paintThreadRow`.
    const int text = QFontMetrics(titleFont()).height() + 5 + 2 * QFontMetrics(snippetFont()).lineSpacing();
    return QSize(option.rect.width(), 2 * 16 + std::max(avatar, text));
}

void paintThreadRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    if (option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver)) {
        QColor hover = Palette::primaryText().current();
        hover.setAlphaF(0.05);
        painter->fillRect(r, hover);
    }
    // The line is drawn at the top of each row but the first, so none stands above the list.
    if (index.row() > 0) {
        QColor line = Palette::separator().current();
        painter->fillRect(QRect(r.left() + inset, r.top(), r.width() - 2 * inset, 1), line);
    }
    const int top = r.top() + 16;
    MiniDesignPerson::paint(*painter, QRectF(r.left() + inset, top, avatar, avatar),
                            index.data(SmsRow::initialsRole).toString(), std::nullopt);
    const int x = r.left() + inset + avatar + 12;
    int right = r.right() - inset;
    const QString time = index.data(SmsRow::timeRole).toString();
    const QFontMetrics titleMetrics(titleFont());
    if (!time.isEmpty()) {
        painter->setFont(captionFont());
        painter->setPen(Palette::secondaryText().current());
        const int width = QFontMetrics(captionFont()).horizontalAdvance(time);
        painter->drawText(QRect(right - width, top, width, titleMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                          time);
        // The time is placed first and the title gets what is left: a time 40 wide takes 50 from
        // it.
        right -= width + 10;
    }
    painter->setFont(titleFont());
    painter->setPen(Palette::primaryText().current());
    painter->drawText(QRect(x, top, right - x, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, right - x));
    // Two lines of snippet, then the unread dot.
    int snippetRight = r.right() - inset;
    if (index.data(SmsRow::unreadRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::systemBlue().current());
        // Centres the dot, 7 high, on the boundary between the two snippet lines.
        const int y = top + titleMetrics.height() + 5 + QFontMetrics(snippetFont()).lineSpacing() - 3;
        painter->drawEllipse(QRect(snippetRight - 7, y, 7, 7));
        // The dot's 7 and a gap of 10. Both lines get narrower, as the snippet is laid out in a
        // single width.
        snippetRight -= 17;
    }
    // Two lines show far less than 400 characters as a rule, so a long message isn't laid out
    // whole for each repaint.
    QString snippet = index.data(SmsRow::snippetRole).toString().left(400);
    snippet.replace(u'\n', u' ');
    QTextLayout layout(snippet, snippetFont());
    const int width = snippetRight - x;
    layoutText(layout, width, 2);
    painter->setPen(Palette::secondaryText().current());
    const QPointF origin(x, top + titleMetrics.height() + 5);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        // The layout stops after two lines without marking what is left, so a second line that
        // doesn't reach the end is drawn from the text instead. With 120 characters and lines of
        // 45, the second ends at 90, so everything from 45 on is elided to the width.
        if (i == 1 && line.textStart() + line.textLength() < snippet.size()) {
            const QString rest = snippet.mid(line.textStart());
            painter->setFont(snippetFont());
            // Drawing text at a point sets its baseline there, hence the ascent; `line.draw` below
            // takes the layout's origin instead.
            painter->drawText(QPointF(origin.x(), origin.y() + line.y() + line.ascent()),
                              QFontMetrics(snippetFont()).elidedText(rest, Qt::ElideRight, width));
        } else {
            line.draw(painter, origin);
        }
    }
}

} // namespace

QAbstractItemDelegate* smsThreadPainter(QObject* parent)
{
    return new KitRowPainter(threadRowSize, paintThreadRow, parent);
}

// ---- messages ----

SmsMessageRows::SmsMessageRows(const SmsThreadStore& thread, std::function<QString()> assistantName,
                               DeviceCalendar device, QObject* parent)
    : ListRows(parent), thread_(thread), assistantName_(std::move(assistantName)), device_(std::move(device))
{
    adoptRows(int(thread_.messages().size()));
    connect(&thread_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
}

int SmsMessageRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : followedCount();
}

std::vector<SmsThreadStore::Attachment> SmsMessageRows::attachments(int row) const
{
    // The same list, in the same order, as the one behind `linksRole`, so the rectangle at
    // position i of `linkRects` belongs to attachment i here. A row out of range gives an empty
    // list.
    if (row < 0 || row >= followedCount())
        return {};
    return SmsThreadStore::attachments(thread_.messages()[size_t(row)]);
}

QString SmsMessageRows::footer(const AssistantSMSMessage& message) const
{
    // Empty for a message that isn't outbound and whose timestamp can't be read; the bubble then
    // keeps no space for a footer.
    QStringList parts;
    if (const auto when = parsed(message.timestamp))
        parts << formatDateTemplate(*when, u"MMMdjmm", device_.zone, device_.locale);
    if (message.direction == u"outbound")
        parts << message.deliveryLabel();
    return parts.join(QStringLiteral("  ·  "));
}

QVariant SmsMessageRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= followedCount())
        return {};
    const AssistantSMSMessage& message = thread_.messages()[size_t(index.row())];
    const QString sender = message.direction == u"outbound" ? assistantName_() : formatUSPhone(thread_.peer());
    switch (role) {
    case SmsRow::senderRole: return sender;
    // Cut here, so that measuring and painting work on the same shortened text.
    case SmsRow::bodyRole: return drawnBody(message.body);
    case SmsRow::directionRole: return message.direction;
    case SmsRow::footerRole: return footer(message);
    case SmsRow::linksRole: {
        QStringList links;
        for (const auto& link : SmsThreadStore::attachments(message))
            links << QStringLiteral("Open attachment ") + QString::number(link.number);
        return links;
    }
    case Qt::AccessibleTextRole: {
        QString text = sender + QStringLiteral(": ") + drawnBody(message.body).left(500);
        for (const auto& link : SmsThreadStore::attachments(message))
            text += QStringLiteral(", Open attachment ") + QString::number(link.number);
        const QString f = footer(message);
        if (!f.isEmpty())
            text += QStringLiteral(", ") + f;
        return text;
    }
    default: return {};
    }
}

namespace {

// The parts of one bubble as measured. A height of 0 means that the part is absent and takes no
// gap either. The rectangles are in the coordinates of the row passed in.
struct BubbleLayout {
    QRect bubble;
    int senderHeight = 0;
    int bodyHeight = 0;
    std::vector<QRect> links;
    int footerHeight = 0;
};

// Walks down the bubble with `y` as the offset from its top. With a sender of 16, a body of 40,
// one link of 32 and a footer of 16: 14 + 16 = 30, the body ends at 77, the link runs from 84 to
// 116, the footer ends at 139 and the bubble is 153 high. A caller that will draw passes `body`
// and gets the laid-out text back in it; others pass null.
BubbleLayout bubbleLayout(const QRect& row, const QModelIndex& index, QTextLayout* body)
{
    BubbleLayout out;
    const QString direction = index.data(SmsRow::directionRole).toString();
    QRect bubble = bubbleRect(row, direction);
    // Keeps the wrapping width positive in a very narrow row.
    const int textWidth = std::max(40, bubble.width() - 2 * bubblePadding);
    int y = bubblePadding;
    out.senderHeight = QFontMetrics(senderFont()).height();
    y += out.senderHeight;
    const QString text = index.data(SmsRow::bodyRole).toString();
    if (!text.isEmpty()) {
        QTextLayout local(text, bodyFont());
        QTextLayout& layout = body ? *body : local;
        if (body) {
            body->setText(text);
            body->setFont(bodyFont());
        }
        out.bodyHeight = layoutText(layout, textWidth, 0);
        y += bubbleGap + out.bodyHeight;
    }
    const QFontMetrics links(linkFont());
    for (const QString& label : index.data(SmsRow::linksRole).toStringList()) {
        y += bubbleGap;
        // The paddings, clip and gap add 44 to the text, so a label 160 wide makes a pill of 204.
        // A pill wider than the text column is capped, and its label elided when painted.
        const int width = 2 * linkPadding + linkSymbol + linkSymbolGap + links.horizontalAdvance(label);
        out.links.push_back(
            QRect(bubble.left() + bubblePadding, row.top() + y, std::min(width, textWidth), linkHeight()));
        y += linkHeight();
    }
    if (!index.data(SmsRow::footerRole).toString().isEmpty()) {
        out.footerHeight = QFontMetrics(captionFont()).height();
        y += bubbleGap + out.footerHeight;
    }
    y += bubblePadding;
    // Replaces the height taken from the row; only the row's width and position matter to the
    // result.
    bubble.setHeight(y);
    out.bubble = bubble;
    return out;
}

QSize messageRowSize(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A view may ask before it has a real width, so the text is measured at 200 or more. The 10000
    // is a filler, as the height is computed. The bubble of 153 above gives a row of 171.
    const BubbleLayout layout = bubbleLayout(QRect(0, 0, std::max(option.rect.width(), 200), 10000), index, nullptr);
    return QSize(option.rect.width(), layout.bubble.height() + rowGap);
}

void paintMessageRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Filled by `bubbleLayout` and drawn below, so the text is laid out only once per paint.
    QTextLayout body;
    const BubbleLayout layout = bubbleLayout(option.rect, index, &body);
    const bool outbound = index.data(SmsRow::directionRole).toString() == u"outbound";
    QPainterPath path;
    path.addRoundedRect(QRectF(layout.bubble), 16, 16);
    painter->fillPath(path, (outbound ? Palette::accentSoft() : Palette::canvas()).current());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Palette::accent().current(), 2));
        painter->drawPath(path);
    }
    const int x = layout.bubble.left() + bubblePadding;
    const int width = layout.bubble.width() - 2 * bubblePadding;
    // From here `y` must take the same steps as in `bubbleLayout`, or the text drifts from the
    // space measured for it.
    int y = layout.bubble.top() + bubblePadding;
    painter->setFont(senderFont());
    painter->setPen(Palette::primaryText().current());
    painter->drawText(
        QRect(x, y, width, layout.senderHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(senderFont()).elidedText(index.data(SmsRow::senderRole).toString(), Qt::ElideRight, width));
    y += layout.senderHeight;
    if (layout.bodyHeight) {
        y += bubbleGap;
        painter->setPen(Palette::primaryText().current());
        body.draw(painter, QPointF(x, y));
        y += layout.bodyHeight;
    }
    const QStringList links = index.data(SmsRow::linksRole).toStringList();
    painter->setFont(linkFont());
    for (size_t i = 0; i < layout.links.size() && int(i) < links.size(); ++i) {
        const QRect link = layout.links[i];
        QPainterPath pill;
        // Moved in by half a pixel so that the outline, 1 wide, lies inside the link's rectangle;
        // a radius of half the height makes the ends round.
        pill.addRoundedRect(QRectF(link).adjusted(0.5, 0.5, -0.5, -0.5), link.height() / 2.0, link.height() / 2.0);
        painter->fillPath(pill, Palette::elevatedSurface().current());
        painter->setPen(QPen(Palette::controlOutline().current(), 1));
        painter->drawPath(pill);
        const QRect symbol(link.left() + linkPadding, link.center().y() - linkSymbol / 2, linkSymbol, linkSymbol);
        SystemSymbol::paint(*painter, symbol, QStringLiteral("paperclip"), Palette::accent().current(),
                            SystemSymbol::points(linkSymbol));
        // Takes off the same 44 that the width was built from: a pill of 204 leaves 160, just
        // enough for its label.
        const QRect text = link.adjusted(linkPadding + linkSymbol + linkSymbolGap, 0, -linkPadding, 0);
        painter->setPen(Palette::accent().current());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(linkFont()).elidedText(links[int(i)], Qt::ElideRight, text.width()));
    }
    if (layout.footerHeight) {
        // Measured up from the bottom, since `y` was not moved past the links. QRect's `bottom()`
        // is one less than top plus height, hence the 1: for a bubble of 153 at 0 this gives 152 -
        // 14 - 16 + 1 = 123, which is 7 below the link's end at 116.
        y = layout.bubble.bottom() - bubblePadding - layout.footerHeight + 1;
        painter->setFont(captionFont());
        painter->setPen(Palette::secondaryText().current());
        painter->drawText(QRect(x, y, width, layout.footerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(SmsRow::footerRole).toString());
    }
}

} // namespace

std::vector<QRect> SmsRow::linkRects(const QRect& row, const QModelIndex& index)
{
    // Laid out at 0, 0 with the row's own width, so the rectangles match the painted pills once a
    // point has been moved into the row's coordinates. The text is laid out anew on each call.
    std::vector<QRect> rects = bubbleLayout(QRect(0, 0, row.width(), row.height()), index, nullptr).links;
    return rects;
}

QAbstractItemDelegate* smsMessagePainter(QObject* parent)
{
    return new KitRowPainter(messageRowSize, paintMessageRow, parent);
}

} // namespace tessary
