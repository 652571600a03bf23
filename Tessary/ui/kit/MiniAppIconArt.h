#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace tessary {

// A connector's catalogue artwork as an icon draws it: the palette's gradient and the picture on it
// (a null picture while it loads, when it failed or when its address was refused).
struct MiniAppArtwork {
    std::vector<QColor> background;
    QColor foreground;
    QImage image;
    bool templated = false;
    double scale = 1;
};

// Where icons find catalogue artwork; the connection screens provide it. `changed` asks every icon
// that drew from it to draw again (a catalogue arrived, a picture finished loading).
class MiniAppArtworkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The artwork of the catalogue entry under `catalogID`, none when the catalogue has no such entry.
    virtual std::optional<MiniAppArtwork> artwork(const QString& catalogID, int side, bool dark) = 0;

signals:
    void changed();
};

// The art of every mini app and connectable service, in one rounded-square geometry: our own
// watercolour art for the built-in apps, else the catalogue's artwork on its palette, else a glyph
// tile. Everything but the watercolour art carries the hairline edge.
namespace MiniAppIconArt {

// The source every `MiniAppIcon` reads; none draws glyph tiles. Not owned.
MiniAppArtworkSource* source();
void setSource(MiniAppArtworkSource* source);

double radius(double side);
// "watercolor-" and the art key, for built-in apps (no provider) and the phone's contacts.
std::optional<QString> watercolorAsset(const QString& id, const std::optional<QString>& provider);
// The glyph tile's two gradient colours.
std::pair<QColor, QColor> gradientColors(const QString& id, bool dark);
QColor edgeColour(bool dark, bool increasedContrast);

void paint(QPainter& painter, const QRectF& rect, const QString& id, const std::optional<QString>& provider,
           MiniAppArtworkSource* source, const ThemeTraits& traits);
void paintWatercolor(QPainter& painter, const QRectF& rect, const QString& key);
void paintGlyphTile(QPainter& painter, const QRectF& rect, const QString& id, const std::optional<QString>& provider,
                    bool dark);
void paintEdge(QPainter& painter, const QRectF& rect, const ThemeTraits& traits);
// The mark of a user-added MCP server.
void paintCustomMCP(QPainter& painter, const QRectF& rect, const ThemeTraits& traits);
// The assistant's own mark, as the application's icon shows it.
void paintAppMark(QPainter& painter, const QRectF& rect);

} // namespace MiniAppIconArt

} // namespace tessary
