/*
 * Builds the pieces that show a schedule in brief: a status badge, a painted symbol and the list
 * row that joins them with the name and timing. A row reads the schedule once, in its constructor,
 * so a changed schedule needs a new row.
 */
#include "Tessary/features/scheduled/ui/ScheduledRows.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/MiniDesignBadge.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/scheduled/ScheduledZoneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

MiniDesignBadge* scheduledStatusBadge(const NativeSchedule& schedule, QWidget* parent)
{
    // Both conditions count: an "active" schedule of another chat still gets the grey label.
    const bool live = schedule.current_chat && schedule.status == u"active";
    return new MiniDesignBadge(schedule.statusLabel(), live ? Palette::kitInk() : Palette::secondaryLabel(), parent);
}

ScheduledIconTile::ScheduledIconTile(QString symbol, int side, double radius, double points, bool tile, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), radius_(radius), points_(points), tile_(tile)
{
    setFixedSize(side, side);
    // Mouse events pass through the symbol to the widget under it, so a click on the tile or the
    // chevron counts as one on the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScheduledIconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a tile nothing is filled and radius_ has no effect; the symbol then takes the
    // tertiary colour.
    if (tile_) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::softFill().current());
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }
    SystemSymbol::paint(p, QRectF(rect()), symbol_, (tile_ ? Palette::kitInk() : Palette::tertiaryText()).current(),
                        points_, !tile_);
}

QString ScheduledRow::timingLine(const NativeSchedule& schedule, const DeviceCalendar& device)
{
    return schedule.when() + QStringLiteral(" \u00B7 ") + scheduledZoneLabel(schedule.timezone, false, device);
}

ScheduledRow::ScheduledRow(const NativeSchedule& schedule, const DeviceCalendar& device, QWidget* parent)
    : QWidget(parent)
{
    auto* row = paddedRow(this, {0, 8, 0, 8}, 14);
    // Only the exact type "once" gets the bell; each other value falls to the repeat symbol.
    auto* tile = new ScheduledIconTile(schedule.type == u"once" ? QStringLiteral("bell") : QStringLiteral("repeat"), 44,
                                       14, MiniDesignText::pointSize(TextStyle::body), true, this);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    auto* name = new MiniDesignLabel(schedule.name, MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                     Palette::primaryText(), this);
    // Long names and timings wrap and make the row taller, which is why both symbols are aligned
    // to the top.
    name->setWordWrap(true);
    auto* when = new MiniDesignLabel(timingLine(schedule, device), MiniDesignText::font(TextStyle::subheadline),
                                     Palette::secondaryText(), this);
    when->setWordWrap(true);
    text->addWidget(name);
    text->addWidget(when);
    text->addWidget(scheduledStatusBadge(schedule, this), 0, Qt::AlignLeft);
    row->addLayout(text, 1);
    row->addWidget(new ScheduledIconTile(QStringLiteral("chevron.right"), 16, 0,
                                         MiniDesignText::pointSize(TextStyle::caption), false, this),
                   0, Qt::AlignTop);
}

} // namespace tessary
