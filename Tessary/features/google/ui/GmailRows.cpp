/*
 * Feeds the Gmail inbox list: a model that follows the inbox store, and a painter for its rows.
 * The model takes over the store's current row count, then applies the changes the store signals,
 * and answers the roles straight from the store's messages without keeping copies. The painter
 * gets its texts and the unread flag only through those roles, so a change to a role's meaning has
 * to be made on both sides. Row height is the same for all messages, whatever their text.
 */
#include "Tessary/features/google/ui/GmailRows.h"

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/google/GmailThreadStore.h"

#include <QPainter>

#include <algorithm>

namespace tessary {

namespace {

constexpr int gmailInset = 16;
constexpr int verticalPadding = 11;
constexpr int avatar = 38;
constexpr int gmailSpacing = 13;
constexpr int lineSpacing = 6;
constexpr int dot = 6;

QFont senderFont(bool unread)
{
    return MiniDesignText::font(TextStyle::body, unread ? QFont::Bold : QFont::DemiBold);
}

QFont subjectFont(bool unread)
{
    return MiniDesignText::font(TextStyle::subheadline, unread ? QFont::DemiBold : QFont::Normal);
}

QFont captionFont()
{
    return MiniDesignText::font(TextStyle::caption);
}

// A missing result, a missing snippet and one of spaces alone all come out empty, so callers have
// just one case to test.
QString snippetOf(const NativeGmailMessage& m)
{
    return m.provider_result ? m.provider_result->snippet.value_or(QString()).trimmed() : QString();
}

} // namespace

GmailRows::GmailRows(const GmailInboxStore& inbox, QObject* parent)
    : ListRows(parent), inbox_(inbox), now_([] { return QDateTime::currentDateTime(); })
{
    // The rows present now are counted here; the signal brings only later changes, which build on
    // this count.
    adoptRows(int(inbox_.messages().size()));
    connect(&inbox_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
}

void GmailRows::setClock(std::function<QDateTime()> now, DeviceCalendar device)
{
    now_ = std::move(now);
    device_ = std::move(device);
}

// Checked against the row count the view has been told, not the store's size, so a message not yet
// announced is not served. The pointer leads into the store's list; use it at once and don't keep
// it.
const NativeGmailMessage* GmailRows::message(int row) const
{
    return row >= 0 && row < followedCount() ? &inbox_.messages()[size_t(row)] : nullptr;
}

int GmailRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : followedCount();
}

bool GmailRows::isUnread(const NativeGmailMessage& m)
{
    if (!m.provider_result || !m.provider_result->labelIds)
        return false;
    const auto& labels = *m.provider_result->labelIds;
    return std::find(labels.begin(), labels.end(), QStringLiteral("UNREAD")) != labels.end();
}

// Today gets a time, other days month and day without a year. Both instants are turned into the
// device's zone first: at UTC+2, a message of 22:30 UTC on 3 May falls on 4 May, so at 08:00 local
// time on 4 May it shows a time, not a date.
QString GmailRows::dateLabel(const QDateTime& date, const QDateTime& now, const DeviceCalendar& device)
{
    const QDate day = date.toTimeZone(device.zone).date();
    if (day == now.toTimeZone(device.zone).date())
        return formatShortTime(date, device.zone, device.locale);
    return device.locale.toString(day, QStringLiteral("MMM d"));
}

QVariant GmailRows::data(const QModelIndex& index, int role) const
{
    const NativeGmailMessage* m = message(index.row());
    if (!index.isValid() || !m)
        return {};
    // The row shows the sender of the From header; the reader prefers the identities.
    const auto sender = [m] { return GmailThreadStore::headerSender(m->from); };
    const auto subject = [m] { return m->subject.value_or(QStringLiteral("(No subject)")); };
    // Empty when the message date can't be read, and callers then leave it out. The clock is asked
    // on each call, so a row read after midnight changes from time to date.
    const auto date = [this, m]() -> QString {
        const auto when = GmailThreadStore::messageDate(m->date);
        return when ? dateLabel(*when, now_(), device_) : QString();
    };
    switch (role) {
    case Qt::DisplayRole: {
        QString text = sender() + u'\n' + subject();
        if (const QString snippet = snippetOf(*m); !snippet.isEmpty())
            text += u'\n' + snippet;
        return text;
    }
    // Puts the date and the unread state into words, as the painted dot can't be read aloud:
    // "sender, subject, May 3, Unread" for a message without a snippet.
    case Qt::AccessibleTextRole: {
        QStringList parts{sender(), subject()};
        if (const QString when = date(); !when.isEmpty())
            parts << when;
        if (const QString snippet = snippetOf(*m); !snippet.isEmpty())
            parts << snippet;
        if (isUnread(*m))
            parts << QStringLiteral("Unread");
        return parts.join(QStringLiteral(", "));
    }
    case senderRole: return sender();
    case initialsRole: return GoogleCommunicationPresentation::initials(sender());
    case subjectRole: return subject();
    case snippetRole: return snippetOf(*m);
    case dateRole: return date();
    case unreadRole: return isUnread(*m);
    default: return {};
    }
}

namespace {

// Measured with the heavier unread fonts, so a message keeps its row height when it is read. The
// avatar sets the least height: 2 * 11 + 38 = 60.
int messageRowHeight()
{
    // The tallest row: a two-line subject and a two-line snippet.
    const int text = QFontMetrics(senderFont(true)).height() + lineSpacing
                     + GoogleListRows::linesHeight(subjectFont(true), 2) + lineSpacing
                     + GoogleListRows::linesHeight(subjectFont(false), 2);
    return 2 * verticalPadding + std::max(avatar, text);
}

QSize messageRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    // The list stretches its rows to its width.
    return QSize(0, messageRowHeight());
}

void paintMessageRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    // The keyboard's current row is the one marked.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        painter->fillRect(r, Palette::softFill().current());
    const bool unread = index.data(GmailRows::unreadRole).toBool();
    const int top = r.top() + verticalPadding;
    MiniDesignPerson::paint(*painter, QRectF(r.left() + gmailInset, top, avatar, avatar),
                            index.data(GmailRows::initialsRole).toString(), std::nullopt);

    // For a row 400 wide at left 0, x is 16 + 38 + 13 = 67, dotX is 399 - 16 - 6 = 377 and the
    // text width is 377 - 13 - 67 = 297. The dot's column stays free on read rows too, so the text
    // doesn't shift.
    const int x = r.left() + gmailInset + avatar + gmailSpacing;
    const int dotX = r.right() - gmailInset - dot;
    const int width = std::max(0, dotX - gmailSpacing - x);
    const QColor primary = Palette::label().current();
    const QColor secondary = Palette::secondaryLabel().current();

    // Sender and date share the first baseline; the date keeps its room, the sender is elided.
    const QFont sender = senderFont(unread);
    const QFontMetrics senderMetrics(sender);
    const QString date = index.data(GmailRows::dateRole).toString();
    const QFontMetrics captionMetrics(captionFont());
    const int dateWidth = date.isEmpty() ? 0 : captionMetrics.horizontalAdvance(date);
    const int baseline = top + senderMetrics.ascent();
    painter->setFont(sender);
    painter->setPen(primary);
    const int senderWidth = std::max(0, width - (date.isEmpty() ? 0 : dateWidth + 6));
    painter->drawText(QPoint(x, baseline),
                      senderMetrics.elidedText(index.data(GmailRows::senderRole).toString().replace(u'\n', u' '),
                                               Qt::ElideRight, senderWidth));
    if (!date.isEmpty()) {
        painter->setFont(captionFont());
        painter->setPen(secondary);
        painter->drawText(QPoint(x + width - dateWidth, baseline), date);
    }
    int y = top + senderMetrics.height() + lineSpacing;
    // The value returned moves the snippet, so it follows the subject as drawn and not a fixed two
    // lines.
    y += GoogleListRows::draw(*painter, x, y, width, subjectFont(unread), primary,
                              index.data(GmailRows::subjectRole).toString(), 2);
    const QString snippet = index.data(GmailRows::snippetRole).toString();
    if (!snippet.isEmpty())
        GoogleListRows::draw(*painter, x, y + lineSpacing, width, subjectFont(false), secondary, snippet, 2);

    if (unread) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::systemBlue().current());
        painter->drawEllipse(QRectF(dotX, top, dot, dot));
    }
}

} // namespace

// The list's model has to answer the GmailRows roles, since the painter takes its texts from
// nowhere else.
QAbstractItemDelegate* gmailMessagePainter(QObject* parent)
{
    return new KitRowPainter(messageRowSize, paintMessageRow, parent);
}

} // namespace tessary
