/*
 * Lays out one event as a time label and a card whose lines are chosen once, in the constructor,
 * from the given Lines. The card widget holds only the labels; paintEvent() of the row draws the
 * tint and the bar beneath it, following the card's current geometry. There is no way to change a
 * row afterwards, so new data needs a new row.
 */
#include "Tessary/features/google/ui/calendar/QuibbCalendarRow.h"

#include "Tessary/features/google/ui/calendar/QuibbCalendarStyle.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A caption line led by a symbol.
QWidget* symbolLine(const QString& symbol, const QString& text, const DynamicColour& colour, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = flatRow(line, 4);
    auto* glyph = new QLabel(line);
    setSymbolPicture(glyph, symbol, colour, 11, 12);
    // Held at the top so the symbol stays by the first line when the text wraps.
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* label = new MiniDesignLabel(text, MiniDesignText::font(TextStyle::caption), colour, line);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return line;
}

} // namespace

// The body reads lines_ and not `lines`, which has been moved from.
QuibbCalendarRow::QuibbCalendarRow(Lines lines, DynamicTypeSize size, QWidget* parent)
    : QWidget(parent), lines_(std::move(lines)), stacked_(MiniDesignText::isAccessibilitySize(size))
{
    auto* layout = new QBoxLayout(stacked_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(12);
    auto* time =
        new MiniDesignLabel(lines_.time, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this);
    // One line, as wide as the time needs and never under 46 points.
    time->setWordWrap(false);
    // A text 30 wide gives max(46, 32) = 46, and one 60 wide gives 62.
    time->setMinimumWidth(std::max(46, time->fontMetrics().horizontalAdvance(lines_.time) + 2));
    time->setAlignment((stacked_ ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    // Beside the card, 13 on top brings the time level with the title, which starts 14 inside the
    // card. Above the card no shift is needed.
    time->setContentsMargins(0, stacked_ ? 0 : 13, 0, 0);
    layout->addWidget(time, 0, stacked_ ? Qt::AlignLeft : Qt::AlignTop);

    card_ = new QWidget(this);
    auto* column = paddedColumn(card_, {14, 14, 14, 14}, 7);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    title_ = new MiniDesignLabel(lines_.title, MiniDesignText::font(TextStyle::subheadline, QFont::Medium),
                                 Palette::primaryText(), card_);
    title_->setWordWrap(true);
    head->addWidget(title_, 1);
    if (lines_.recurring) {
        auto* repeat = new QLabel(card_);
        setSymbolPicture(repeat, QStringLiteral("repeat"), Palette::secondaryText(), 11, 12);
        repeat->setAccessibleName(QStringLiteral("Recurring"));
        head->addWidget(repeat, 0, Qt::AlignVCenter);
    }
    column->addLayout(head);
    if (lines_.location)
        column->addWidget(symbolLine(QStringLiteral("mappin"), *lines_.location, Palette::secondaryText(), card_));
    // Uses the same invitation colour that paintEvent() picks for the card.
    if (lines_.needsResponse)
        column->addWidget(symbolLine(QStringLiteral("envelope"), QStringLiteral("Needs your response"),
                                     QuibbCalendarStyle::row(true), card_));
    if (lines_.timeRange)
        column->addWidget(new MiniDesignLabel(*lines_.timeRange, MiniDesignText::font(TextStyle::caption),
                                              Palette::secondaryText(), card_));
    layout->addWidget(card_, 1);
}

void QuibbCalendarRow::paintEvent(QPaintEvent*)
{
    // Painted on the row itself, so it lies under card_ and its labels, which Qt draws afterwards.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = QuibbCalendarStyle::row(lines_.needsResponse).current();
    // A child's geometry is in its parent's coordinates, so it can be painted here without
    // mapping.
    const QRectF card = card_->geometry();
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    tint.setAlphaF(0.07f);
    painter.fillPath(shape, tint);
    // The bar over the leading edge, inset from the card's top and bottom.
    QPainterPath bar;
    // A card 60 high gets a bar 36 high that starts 12 below its top; at 24 or less the height is
    // 0 and not negative.
    bar.addRoundedRect(QRectF(card.left(), card.top() + 12, 3, std::max(0.0, card.height() - 24)), 2, 2);
    tint.setAlphaF(0.45f);
    painter.fillPath(bar, tint);
}

} // namespace tessary
