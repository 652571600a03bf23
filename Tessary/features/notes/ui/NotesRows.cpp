/*
 * Sizes and paints the rows of a notes list from their model roles, and runs the list that shows
 * them. notesRowPainter hands a size function and a paint function to one delegate; both take
 * fonts and padding from the same helpers, so a change to one side's metrics must be matched in
 * the other or text leaves its row. NotesList turns clicks and activations into one signal, and
 * asks for a further page when the progress row at its end comes into view. That check runs after
 * scrolling, resizing, showing and changes to the model.
 */
#include "Tessary/features/notes/ui/NotesRows.h"

#include "Tessary/features/notes/NotesStyle.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

namespace tessary {

namespace {

using Kind = NotesRow::Kind;

// The inset is the margin left and right of a row's contents; the spacing is the gap above each
// line under the title.
constexpr int inset = 20;
constexpr int spacing = 6;

// A row without a kind converts to 0 and is therefore treated as a meeting, the first enumerator.
Kind kindOf(const QModelIndex& index)
{
    return Kind(index.data(NotesRow::kindRole).toInt());
}

QFont titleFontOf(Kind kind)
{
    switch (kind) {
    case Kind::meeting: return MiniDesignText::serifFont(TextStyle::title2, QFont::Medium);
    case Kind::header: return MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold);
    case Kind::notice: return MiniDesignText::font(TextStyle::body, QFont::DemiBold);
    case Kind::footnote:
    case Kind::progress: return MiniDesignText::font(TextStyle::footnote);
    case Kind::action: return MiniDesignText::font(TextStyle::subheadline, QFont::Medium);
    default: return MiniDesignText::font(TextStyle::body, QFont::Medium);
    }
}

// Lines count from 0, so a meeting's second line is the one set larger than its others. Measuring
// and painting both ask here, which keeps the row height equal to what is drawn.
QFont lineFont(Kind kind, int line)
{
    if (kind == Kind::meeting && line == 1)
        return MiniDesignText::font(TextStyle::subheadline);
    if (kind == Kind::notice)
        return MiniDesignText::font(TextStyle::footnote);
    return MiniDesignText::font(TextStyle::caption);
}

int verticalPadding(Kind kind)
{
    switch (kind) {
    case Kind::meeting: return 16;
    case Kind::task: return 13;
    case Kind::page: return 14;
    case Kind::header: return 10;
    default: return 8;
    }
}

QString elided(const QString& text, const QFont& font, int width)
{
    // Line breaks become spaces first, since each text is measured and drawn as a single line.
    return QFontMetrics(font).elidedText(QString(text).replace(u'\n', u' '), Qt::ElideRight, width);
}

// Adds up the title, the lines and the padding. A task whose title is 20 high, with two lines of
// 14, takes 2 * 13 + 20 + 2 * (6 + 14) = 86. The width is passed through and never affects the
// height.
QSize notesRowSize(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const Kind kind = kindOf(index);
    const int padding = verticalPadding(kind);
    int height = QFontMetrics(titleFontOf(kind)).height();
    // Room for the pill around the title: with a title 18 high the row is 2 * 8 + 34 = 50, and
    // painting takes the padding off again to get a pill of 34.
    if (kind == Kind::action)
        height += 16;
    const QStringList lines = index.data(NotesRow::linesRole).toStringList();
    for (int i = 0; i < lines.size(); ++i)
        height += spacing + QFontMetrics(lineFont(kind, i)).height();
    // A page with little text must still hold its icon, so its row is at least 2 * 14 + 32 = 60
    // high. The 14 matches the 2 outside the card and the 12 inside it that paintPage removes.
    if (kind == Kind::page)
        height = std::max(height, NotesRow::iconSide);
    return QSize(option.rect.width(), 2 * padding + height);
}

void paintPage(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
               ConnectorArtworkCache* icons)
{
    const QRect r = option.rect;
    const bool featured = index.data(NotesRow::featuredRole).toBool();
    // Only a featured page is padded sideways, so its icon and text start 12 further in than a
    // plain page's.
    const int horizontal = featured ? 12 : 0;
    // The card stands where the other rows' text does; its padding is inside it.
    const QRect card = r.adjusted(inset, 2, -inset, -2);
    if (featured) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(NotesStyle::secondaryBackground().current());
        painter->drawRoundedRect(card, 12, 12);
    }
    const QColor primary = Palette::primaryText().current();
    const QColor secondary = Palette::secondaryText().current();
    const QRect content = card.adjusted(horizontal, 12, -horizontal, -12);
    const QRect icon(content.left(), content.center().y() - NotesRow::iconSide / 2, NotesRow::iconSide,
                     NotesRow::iconSide);
    const QString emoji = index.data(NotesRow::emojiRole).toString();
    const QUrl url = index.data(NotesRow::iconURLRole).toUrl();
    // The cache is asked only when there is one and the URL is valid; otherwise the image stays
    // null. An emoji wins over a picture, and the symbol is drawn when neither is there.
    const QImage picture = url.isValid() && icons ? icons->image(url, NotesRow::iconSide) : QImage();
    if (!emoji.isEmpty()) {
        QFont font = MiniDesignText::systemFont(24, QFont::Normal);
        painter->setFont(font);
        painter->setPen(primary);
        painter->drawText(icon, Qt::AlignCenter | Qt::TextSingleLine, emoji);
    } else if (!picture.isNull()) {
        painter->drawImage(icon, picture);
    } else {
        SystemSymbol::paint(*painter, QRectF(icon).adjusted(2, 2, -2, -2), index.data(NotesRow::symbolRole).toString(),
                            secondary, SystemSymbol::points(NotesRow::iconSide - 4));
    }
    // The right edge for the text moves inwards by 14 + 12 = 26 when a trailing symbol is drawn,
    // so title and lines are elided before they reach it.
    int right = content.right();
    const QString trailing = index.data(NotesRow::trailingRole).toString();
    if (!trailing.isEmpty()) {
        const int side = 14;
        SystemSymbol::paint(*painter, QRectF(right - side, content.center().y() - side / 2.0, side, side), trailing,
                            secondary, SystemSymbol::points(side));
        right -= side + 12;
    }
    // QRect::right() is the last pixel inside the icon, so adding 15 leaves a gap of 14: an icon
    // from 20 to 51 puts the text at 66.
    const int x = icon.right() + 15;
    const QFont titleFont = titleFontOf(Kind::page);
    const QStringList lines = index.data(NotesRow::linesRole).toStringList();
    const QFont subtitleFont = MiniDesignText::font(TextStyle::caption);
    const int titleHeight = QFontMetrics(titleFont).height();
    // The text block is measured whole before drawing so that it can be centred on the same middle
    // as the icon. Its sum has to follow the steps of y below.
    int height = titleHeight;
    for (int i = 0; i < lines.size(); ++i)
        height += spacing + QFontMetrics(subtitleFont).height();
    int y = content.center().y() - height / 2;
    painter->setFont(titleFont);
    painter->setPen(primary);
    painter->drawText(QRect(x, y, right - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elided(index.data(Qt::DisplayRole).toString(), titleFont, right - x));
    y += titleHeight;
    painter->setFont(subtitleFont);
    painter->setPen(secondary);
    for (const QString& line : lines) {
        y += spacing;
        const int h = QFontMetrics(subtitleFont).height();
        painter->drawText(QRect(x, y, right - x, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          elided(line, subtitleFont, right - x));
        y += h;
    }
}

void paintNotesRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   ConnectorArtworkCache* icons)
{
    const Kind kind = kindOf(index);
    const QRect r = option.rect;
    // The focus fill goes down first, because everything after it is painted on top.
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(r, option.palette.color(QPalette::Highlight).lighter(170));
    const QColor primary = Palette::primaryText().current();
    const QColor secondary = Palette::secondaryText().current();
    const QString title = index.data(Qt::DisplayRole).toString();
    const int padding = verticalPadding(kind);

    if (kind == Kind::page) {
        paintPage(painter, option, index, icons);
        return;
    }
    // Centred in the full row without padding or eliding; checkPaging looks for this kind at the
    // end of the list.
    if (kind == Kind::progress) {
        painter->setFont(titleFontOf(kind));
        painter->setPen(secondary);
        painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, title);
        return;
    }
    if (kind == Kind::action) {
        // A secondary pill with its title.
        const QFont font = titleFontOf(kind);
        // The pill is its title plus 48, but never wider than the row without its insets. In a row
        // of 320, a title of 100 gives 148; a title of 300 is held to 280 and elided at 256.
        const int width = std::min(r.width() - 2 * inset, QFontMetrics(font).horizontalAdvance(title) + 48);
        const QRectF pill(r.center().x() - width / 2.0, r.top() + padding, width, r.height() - 2 * padding);
        painter->setPen(QPen(Palette::border().current(), 1));
        painter->setBrush(Palette::softFill().current());
        painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter->setFont(font);
        painter->setPen(primary);
        painter->drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, elided(title, font, width - 24));
        return;
    }

    // The remaining kinds share one layout: x moves right past the symbol, right moves left past
    // the badge and the detail, and the title gets what is left between them. The lines underneath
    // keep the same two edges, so they align with the title and stay clear of the badge's column.
    int x = r.left() + inset;
    int right = r.right() - inset;
    int y = r.top() + padding;
    const QFont titleFont = titleFontOf(kind);
    const int titleHeight = QFontMetrics(titleFont).height();
    const QString symbol = index.data(NotesRow::symbolRole).toString();
    const QColor tint = index.data(NotesRow::tintRole).value<QColor>();
    if (!symbol.isEmpty()) {
        const int side = kind == Kind::task ? 26 : 18;
        // Centred on the title's height, so a symbol taller than the title reaches above y into
        // the padding. An invalid tint, as when the model gives none, falls back to the secondary
        // colour.
        SystemSymbol::paint(*painter, QRectF(x, y + (titleHeight - side) / 2.0, side, side), symbol,
                            tint.isValid() ? tint : secondary, SystemSymbol::points(side));
        x += side + 12;
    }
    // A trailing capsule (a task's priority) or a trailing action text (a header's "View all").
    const QString badge = index.data(NotesRow::badgeRole).toString();
    if (!badge.isEmpty()) {
        const QFont font = MiniDesignText::font(TextStyle::caption, QFont::DemiBold);
        const QFontMetrics metrics(font);
        // The capsule is 18 wider than its text, 9 on each side. With right at 300 and a text of
        // 40 it starts at 242, and the title then has to end by 230.
        const QRectF capsule(right - metrics.horizontalAdvance(badge) - 18, y, metrics.horizontalAdvance(badge) + 18,
                             metrics.height() + 10);
        QColor fill = tint.isValid() ? tint : secondary;
        fill.setAlphaF(0.1);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter->setFont(font);
        painter->setPen(tint.isValid() ? tint : secondary);
        painter->drawText(capsule, Qt::AlignCenter, badge);
        right = int(capsule.left()) - 12;
    }
    const QString detail = index.data(NotesRow::detailRole).toString();
    if (!detail.isEmpty()) {
        const QFont font = MiniDesignText::font(TextStyle::caption, QFont::Medium);
        painter->setFont(font);
        painter->setPen(Palette::accent().current());
        // The detail is drawn at its full width and never elided; the title gives way to it. With
        // a badge present it stands to the badge's left.
        const int width = QFontMetrics(font).horizontalAdvance(detail);
        painter->drawText(QRect(right - width, y, width, titleHeight), Qt::AlignRight | Qt::AlignVCenter, detail);
        right -= width + 12;
    }
    painter->setFont(titleFont);
    painter->setPen(kind == Kind::footnote ? secondary : primary);
    painter->drawText(QRect(x, y, right - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elided(title, titleFont, right - x));
    y += titleHeight;
    const QStringList lines = index.data(NotesRow::linesRole).toStringList();
    for (int i = 0; i < lines.size(); ++i) {
        const QFont font = lineFont(kind, i);
        const int height = QFontMetrics(font).height();
        y += spacing;
        painter->setFont(font);
        painter->setPen(secondary);
        painter->drawText(QRect(x, y, right - x, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          elided(lines[i], font, right - x));
        y += height;
    }
    // The hairline lies on the last pixel row inside the rectangle, so it needs no height of its
    // own in notesRowSize.
    if (kind == Kind::meeting || kind == Kind::task) {
        QColor line = Palette::primaryText().current();
        line.setAlphaF(0.1);
        painter->fillRect(QRect(r.left() + inset, r.bottom(), r.width() - 2 * inset, 1), line);
    }
}

} // namespace

QAbstractItemDelegate* notesRowPainter(ConnectorArtworkCache* icons, QObject* parent)
{
    // The cache is captured as a plain pointer, so it must outlive the delegate. Null is allowed
    // and leaves page rows with their emoji or symbol.
    auto paint = [icons](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
        paintNotesRow(painter, option, index, icons);
    };
    return new KitRowPainter(notesRowSize, std::move(paint), parent);
}

// ---- the list ----

NotesList::NotesList(QWidget* parent) : PaintedListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    connect(this, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { activate(index.row()); });
    connect(this, &PaintedListView::activated, this, [this](const QModelIndex& index) { activate(index.row()); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NotesList::checkPaging);
}

void NotesList::setRows(QAbstractItemModel* rows)
{
    setModel(rows);
    // The check is queued so that it runs once the model's change signal has returned. A receiver
    // of pagingShown can then change the model without doing so in the middle of its own
    // notification.
    const auto later = [this] { QMetaObject::invokeMethod(this, &NotesList::checkPaging, Qt::QueuedConnection); };
    connect(rows, &QAbstractItemModel::rowsInserted, this, later);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, later);
    connect(rows, &QAbstractItemModel::modelReset, this, later);
}

void NotesList::activate(int row)
{
    // Callers may pass any number, so rows out of range are ignored. The kind is not examined: a
    // header's row is reported like a task's.
    if (row >= 0 && row < rowCount())
        emit rowActivated(row);
}

void NotesList::checkPaging()
{
    if (!isVisible() || !model() || rowCount() == 0)
        return;
    const int last = rowCount() - 1;
    // Only the last row can ask for more; a progress row anywhere else is not noticed.
    if (Kind(model()->index(last, 0).data(NotesRow::kindRole).toInt()) != Kind::progress)
        return;
    const QRect row = visualRect(last);
    const QRect shown = row.intersected(viewport()->rect());
    // Integer form of "at least a tenth": of a row 40 high, 4 visible pixels suffice (40 >= 40)
    // and 3 do not. The height test keeps an empty rectangle from passing as 0 >= 0. No earlier
    // signal is remembered, so receivers must expect repeats while the row stays in view.
    if (row.height() > 0 && shown.height() * 10 >= row.height())
        emit pagingShown();
}

void NotesList::showing(const QString& key)
{
    // The key starts unset, so the first call always counts as a change.
    if (key_ == key)
        return;
    key_ = key;
    verticalScrollBar()->setValue(0);
}

void NotesList::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, so the check sees the list as resized.
    PaintedListView::resizeEvent(event);
    checkPaging();
}

void NotesList::showEvent(QShowEvent* event)
{
    PaintedListView::showEvent(event);
    // Waits for the event loop, because the rows may not have their final places while the show
    // event is still being handled.
    QTimer::singleShot(0, this, &NotesList::checkPaging);
}

} // namespace tessary
