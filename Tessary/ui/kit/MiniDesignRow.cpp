/*
 * Builds a list row from a tile, a column of texts and an optional trailing label, laid out once
 * in the constructor. A small look value, worked out from the optional arguments, decides which
 * tile is made, whether a subtitle exists and how the parts line up. Symbol tiles are painted by a
 * static method that draws a fill, a wash and the symbol in that order, so the same tile can be
 * drawn without a row.
 */
#include "Tessary/ui/kit/MiniDesignRow.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tessary {

namespace {

constexpr int kTile = Metrics::rowTile;

// Holds only the arguments of paintSymbolTile, so a tile in a row and one painted elsewhere look
// the same.
class SymbolTile : public QWidget {
public:
    SymbolTile(QString symbol, std::optional<MiniDesignIconTone> tone) : symbol_(std::move(symbol)), tone_(tone)
    {
        setFixedSize(kTile, kTile);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        MiniDesignRow::paintSymbolTile(p, rect(), symbol_, tone_);
    }

private:
    QString symbol_;
    std::optional<MiniDesignIconTone> tone_;
};

} // namespace

// Without a tone the fill is opaque and the wash keeps its own colours. With one, a single colour
// serves as a 0.12 fill, the wash's tint and the icon.
MiniDesignTileLook MiniDesignTileLook::of(std::optional<MiniDesignIconTone> tone)
{
    if (!tone)
        return MiniDesignTileLook{Palette::softFill(), 1.0, false, 0.28, Palette::kitInk()};
    const DynamicColour colour = Palette::tone(*tone);
    return MiniDesignTileLook{colour, 0.12, true, 0.14, colour};
}

// A subtitle of blanks counts as none. Two lines of text align the parts at the top, a lone title
// centres them.
MiniDesignRowLook MiniDesignRow::look(const QString& subtitle, const std::optional<QString>& initials,
                                      const std::optional<QString>& trailing)
{
    MiniDesignRowLook look;
    look.personTile = initials.has_value();
    look.showsSubtitle = !KitPainting::isBlank(subtitle);
    look.showsTrailing = trailing.has_value();
    look.alignment = look.showsSubtitle ? Qt::AlignTop : Qt::AlignVCenter;
    return look;
}

void MiniDesignRow::paintSymbolTile(QPainter& p, const QRectF& box, const QString& symbol,
                                    std::optional<MiniDesignIconTone> tone)
{
    const MiniDesignTileLook look = MiniDesignTileLook::of(tone);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(KitPainting::continuousRect(box, 10));
    p.fillRect(box, KitPainting::faded(look.fill.current(), look.fillOpacity));

    // Scaled to fill the tile, overflow cut by the clip.
    const QSizeF filled = QSizeF(WatercolorCanvas::washArtworkSize).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // The wash is requested in device pixels to stay sharp: artwork twice as wide as tall fills a
    // 40 tile at 80 by 40, which at a ratio of 2 asks for 160 by 80.
    const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    QImage wash = WatercolorCanvas::washImage((filled * ratio).toSize(), false);
    if (!wash.isNull()) {
        if (look.washTinted) {
            // Template: keep only the artwork's shape, in the tone colour.
            QPainter tint(&wash);
            // SourceIn replaces the colour of each pixel but scales it by the alpha already there,
            // so transparent parts stay transparent.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(wash.rect(), look.fill.current());
        }
        // Set after tinting, so that the tint's painter and wash.rect() both count in pixels.
        // Without it the image would be drawn at twice its size on a screen with a ratio of 2.
        wash.setDevicePixelRatio(ratio);
        p.setOpacity(look.washOpacity);
        p.drawImage(QPointF(box.center().x() - filled.width() / 2, box.center().y() - filled.height() / 2), wash);
        p.setOpacity(1.0);
    }
    p.restore();
    // Drawn after the restore, so neither the rounded clip nor the wash's opacity touches the
    // symbol.
    SystemSymbol::paint(p, box, symbol, look.icon.current(), MiniDesignText::pointSize(TextStyle::body));
}

MiniDesignRow::MiniDesignRow(const QString& title, const QString& subtitle, const QString& symbol,
                             std::optional<QString> initials, std::optional<QString> trailing,
                             std::optional<MiniDesignIconTone> iconTone, QWidget* parent)
    : QWidget(parent)
{
    // personTile is true only when initials has a value, which makes the dereference below valid.
    // Initials that are present but empty still give a person tile, showing the glyph.
    const MiniDesignRowLook l = look(subtitle, initials, trailing);
    if (l.personTile)
        tile_ = new MiniDesignPerson(*initials, kTile);
    else
        tile_ = new SymbolTile(symbol, iconTone);

    auto* row = paddedRow(this, {0, 8, 0, 8}, 14);
    row->addWidget(tile_, 0, l.alignment);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(
        new MiniDesignLabel(title, MiniDesignText::font(TextStyle::body, QFont::DemiBold), Palette::label()));
    // With no visible subtitle the pointer stays null, so callers of subtitleView must check it;
    // trailingView follows the same rule.
    if (l.showsSubtitle) {
        subtitle_ = new MiniDesignLabel(subtitle, MiniDesignText::font(TextStyle::caption), Palette::secondaryLabel());
        texts->addWidget(subtitle_);
    }
    row->addLayout(texts, 1);
    row->setAlignment(texts, l.alignment);
    if (trailing) {
        trailing_ = new MiniDesignLabel(*trailing, MiniDesignText::font(TextStyle::subheadline, QFont::Medium),
                                        Palette::label());
        trailing_->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(trailing_, 0, l.alignment);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Screen readers get the row as one phrase, such as "Tea, Green, 3", with absent parts and
    // their commas left out.
    QString spoken = title;
    if (l.showsSubtitle)
        spoken += QStringLiteral(", ") + subtitle;
    if (trailing)
        spoken += QStringLiteral(", ") + *trailing;
    setAccessibleName(spoken);
}

} // namespace tessary
