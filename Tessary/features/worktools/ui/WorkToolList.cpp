#include "Tessary/features/worktools/ui/WorkToolList.h"

#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace tessary {

namespace {
constexpr int padding = 12;
constexpr int gap = 4;
constexpr int actionHeight = 30;
} // namespace

WorkToolList::WorkToolList(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    verticalScrollBar()->setSingleStep(24);
    tops_.push_back(0);
}

QSize WorkToolList::sizeHint() const
{
    return {360, std::min(contentHeight(), 640)};
}

int WorkToolList::heightOf(const WorkToolRow& row) const
{
    const QFontMetrics fm(font());
    const int line = fm.height();
    switch (row.kind) {
    case WorkToolRow::Kind::header: return line + 2 * gap + padding;
    case WorkToolRow::Kind::paging:
    case WorkToolRow::Kind::note: return line * std::max<qsizetype>(1, row.lines.size() + 1) + 2 * gap;
    case WorkToolRow::Kind::entry:
    case WorkToolRow::Kind::card: {
        int h = 2 * padding + line + int(row.lines.size()) * (line + gap);
        if (!row.badge.isEmpty())
            h += line + gap;
        if (!row.actions.isEmpty())
            h += actionHeight + padding;
        if (row.kind == WorkToolRow::Kind::card)
            h = std::max(h + 2 * padding, 130);
        return h;
    }
    }
    return line;
}

void WorkToolList::setRows(std::vector<WorkToolRow> rows)
{
    const bool hadPaging = !rows_.empty() && rows_.back().kind == WorkToolRow::Kind::paging;
    const size_t before = rows_.size();
    rows_ = std::move(rows);
    // A paging row after more rows is a new row: it asks again when it comes into view.
    if (!hadPaging || rows_.size() != before)
        pagingAnnounced_ = false;
    current_ = std::min(current_, int(rows_.size()) - 1);
    relayout();
}

void WorkToolList::relayout()
{
    tops_.assign(1, 0);
    tops_.reserve(rows_.size() + 1);
    for (const WorkToolRow& row : rows_)
        tops_.push_back(tops_.back() + heightOf(row));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    updateGeometry();
    viewport()->update();
}

int WorkToolList::rowAt(int y) const
{
    if (rows_.empty() || y < 0 || y >= contentHeight())
        return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    return int(it - tops_.begin()) - 1;
}

QRect WorkToolList::actionRect(int row, int action) const
{
    if (row < 0 || size_t(row) >= rows_.size() || action < 0 || action >= rows_[size_t(row)].actions.size())
        return {};
    const int bottom = tops_[size_t(row) + 1] - verticalScrollBar()->value();
    const int count = int(rows_[size_t(row)].actions.size());
    const int width = (viewport()->width() - 2 * padding - (count - 1) * padding) / count;
    return {padding + action * (width + padding), bottom - padding - actionHeight, width, actionHeight};
}

void WorkToolList::activate(int row)
{
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    const auto kind = rows_[size_t(row)].kind;
    if (kind == WorkToolRow::Kind::entry || kind == WorkToolRow::Kind::card)
        emit rowActivated(rows_[size_t(row)].tag);
}

void WorkToolList::trigger(int row, int action)
{
    if (row >= 0 && size_t(row) < rows_.size() && action >= 0 && action < rows_[size_t(row)].actions.size())
        emit actionTriggered(rows_[size_t(row)].tag, action);
}

void WorkToolList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = int(event->position().y()) + verticalScrollBar()->value();
    const int row = rowAt(y);
    if (row < 0)
        return;
    for (int a = 0; a < rows_[size_t(row)].actions.size(); ++a) {
        if (actionRect(row, a).contains(event->position().toPoint())) {
            trigger(row, a);
            return;
        }
    }
    current_ = row;
    activate(row);
}

void WorkToolList::keyPressEvent(QKeyEvent* event)
{
    const int count = int(rows_.size());
    switch (event->key()) {
    case Qt::Key_Down: current_ = std::min(count - 1, current_ + 1); break;
    case Qt::Key_Up: current_ = std::max(0, current_ - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: activate(current_); return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (current_ >= 0) {
        const int top = tops_[size_t(current_)];
        const int bottom = tops_[size_t(current_) + 1];
        QScrollBar* bar = verticalScrollBar();
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + viewport()->height())
            bar->setValue(bottom - viewport()->height());
    }
    viewport()->update();
}

void WorkToolList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void WorkToolList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

void WorkToolList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    painted_ = 0;
    int row = rowAt(offset);
    if (row < 0)
        return;
    bool pagingInView = false;
    for (; size_t(row) < rows_.size() && tops_[size_t(row)] < offset + height; ++row) {
        const QRect rect(0, tops_[size_t(row)] - offset, viewport()->width(),
                         tops_[size_t(row) + 1] - tops_[size_t(row)]);
        paintRow(p, rows_[size_t(row)], rect, row == current_ && hasFocus());
        ++painted_;
        pagingInView = pagingInView || rows_[size_t(row)].kind == WorkToolRow::Kind::paging;
    }
    if (pagingInView && !pagingAnnounced_) {
        pagingAnnounced_ = true;
        QTimer::singleShot(0, this, [this] { emit pagingShown(); });
    }
}

void WorkToolList::paintRow(QPainter& p, const WorkToolRow& row, const QRect& rect, bool current) const
{
    const QFontMetrics fm(font());
    const int line = fm.height();
    const QColor primary = Palette::label().current();
    const QColor secondary = Palette::secondaryLabel().current();
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    if (current)
        p.fillRect(rect, Palette::softFill().current());
    switch (row.kind) {
    case WorkToolRow::Kind::header: {
        p.setFont(bold);
        p.setPen(secondary);
        p.drawText(rect.adjusted(padding, padding, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(row.title, Qt::ElideRight, rect.width() - 2 * padding));
        return;
    }
    case WorkToolRow::Kind::paging:
    case WorkToolRow::Kind::note: {
        p.setPen(secondary);
        QStringList texts{row.title};
        texts += row.lines;
        int y = rect.top() + gap;
        for (const QString& text : texts) {
            p.drawText(QRect(rect.left() + padding, y, rect.width() - 2 * padding, line),
                       (row.kind == WorkToolRow::Kind::paging ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, rect.width() - 2 * padding));
            y += line;
        }
        return;
    }
    case WorkToolRow::Kind::entry:
    case WorkToolRow::Kind::card: break;
    }
    QRect content = rect.adjusted(padding, padding, -padding, -padding);
    if (row.kind == WorkToolRow::Kind::card) {
        const QRectF card = QRectF(rect).adjusted(padding, padding / 2.0, -padding, -padding / 2.0);
        QPainterPath shape;
        shape.addRoundedRect(card, 18, 18);
        p.fillPath(shape, Palette::surface().current());
        p.setPen(QPen(Palette::separator().current(), 1));
        p.drawPath(shape);
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(card.left(), card.top(), 6, card.height()), row.tint);
        p.restore();
        content = card.toRect().adjusted(22, 22, -22, -22);
    } else {
        p.setPen(Palette::separator().current());
        p.drawLine(rect.left() + padding, rect.bottom(), rect.right() - padding, rect.bottom());
    }
    if (!row.symbol.isEmpty()) {
        SystemSymbol::paint(p, QRectF(content.left(), content.top(), 26, line), row.symbol,
                            row.tint.isValid() ? row.tint : secondary, font().pointSizeF() * 1.2);
        content.setLeft(content.left() + 26 + padding);
    }
    if (!row.initials.isEmpty()) {
        const QRectF avatar(content.right() - 30, content.top(), 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::personFill().current());
        p.drawEllipse(avatar);
        p.setPen(Palette::personInk().current());
        p.drawText(avatar, Qt::AlignCenter, row.initials);
        content.setRight(content.right() - 30 - padding);
    }
    int y = content.top();
    p.setFont(bold);
    p.setPen(primary);
    p.drawText(QRect(content.left(), y, content.width(), line), Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(row.title, Qt::ElideRight, content.width()));
    y += line + gap;
    p.setFont(font());
    if (!row.badge.isEmpty()) {
        const int width = fm.horizontalAdvance(row.badge) + 24;
        const QRectF capsule(content.left(), y, width, line);
        QColor fill = row.badgeColour;
        fill.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(capsule, line / 2.0, line / 2.0);
        p.setBrush(row.badgeColour);
        p.drawEllipse(QPointF(capsule.left() + 8, capsule.center().y()), 3, 3);
        p.setPen(primary);
        p.drawText(capsule.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, row.badge);
        y += line + gap;
    }
    p.setPen(secondary);
    for (const QString& text : row.lines) {
        p.drawText(QRect(content.left(), y, content.width(), line), Qt::AlignLeft | Qt::TextSingleLine,
                   fm.elidedText(text, Qt::ElideRight, content.width()));
        y += line + gap;
    }
    const int index = int(&row - rows_.data());
    for (int a = 0; a < row.actions.size(); ++a) {
        const QRect button = actionRect(index, a);
        p.setPen(QPen(row.tint.isValid() ? row.tint : Palette::accent().current(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), actionHeight / 2.0, actionHeight / 2.0);
        p.drawText(button, Qt::AlignCenter | Qt::TextSingleLine, row.actions[a]);
    }
}

} // namespace tessary
