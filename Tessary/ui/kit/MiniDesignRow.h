#pragma once

#include "Tessary/ui/style/MiniDesignIconTone.h"
#include "Tessary/ui/style/Theme.h"

#include <QWidget>

#include <optional>

namespace tessary {

class MiniDesignLabel;

// The symbol tile's backdrop for a tone (or none): fill, wash artwork and their opacities.
struct MiniDesignTileLook {
    DynamicColour fill;
    double fillOpacity = 1.0;
    bool washTinted = false; // the wash drawn as a template in the tone colour
    double washOpacity = 0.28;
    DynamicColour icon;

    static MiniDesignTileLook of(std::optional<MiniDesignIconTone> tone);
};

// What a row shows and how it lines up.
struct MiniDesignRowLook {
    bool personTile = false;
    bool showsSubtitle = false;
    bool showsTrailing = false;
    Qt::Alignment alignment = Qt::AlignVCenter;
};

// The kit's standard list row: a 40-point tile, a title with optional subtitle, an optional trailing value.
class MiniDesignRow : public QWidget {
    Q_OBJECT
public:
    MiniDesignRow(const QString& title, const QString& subtitle, const QString& symbol,
                  std::optional<QString> initials = std::nullopt, std::optional<QString> trailing = std::nullopt,
                  std::optional<MiniDesignIconTone> iconTone = std::nullopt, QWidget* parent = nullptr);

    static MiniDesignRowLook look(const QString& subtitle, const std::optional<QString>& initials,
                                  const std::optional<QString>& trailing);
    static void paintSymbolTile(QPainter& painter, const QRectF& box, const QString& symbol,
                                std::optional<MiniDesignIconTone> tone);

    QWidget* tile() const { return tile_; }
    MiniDesignLabel* subtitleView() const { return subtitle_; }
    MiniDesignLabel* trailingView() const { return trailing_; }

private:
    QWidget* tile_;
    MiniDesignLabel* subtitle_ = nullptr;
    MiniDesignLabel* trailing_ = nullptr;
};

} // namespace tessary
