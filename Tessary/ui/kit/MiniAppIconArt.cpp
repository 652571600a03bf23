/*
 * Draws app and service tiles straight onto a caller's painter. paint() picks the look: a built-in
 * watercolour if watercolorAsset() names one, else the artwork source's image, else a glyph tile.
 * The tile painters share the corner ratio of radius(), and wrap their changes in save() and
 * restore(). Brush strokes are seeded from the key, so a repaint gives the same picture. The one
 * thing that changes between calls is the guarded pointer to the installed source.
 */
#include "Tessary/ui/kit/MiniAppIconArt.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace tessary::MiniAppIconArt {

namespace {

// The QPointer turns null when the source is destroyed, so source() then returns null and paint()
// falls back to glyph tiles. Nothing here deletes the source; whoever installs it keeps it alive.
QPointer<MiniAppArtworkSource>& installed()
{
    static QPointer<MiniAppArtworkSource> current;
    return current;
}

struct Wash {
    // The app's id, matched exactly, which is also the tail of the name watercolorAsset() returns.
    const char* key;
    const char* pigment; // the main wash
    const char* bloom; // the lighter wash it bleeds into
    const char* ink; // the glyph
};

// One pigment pair per built-in app, so the tiles tell apart at a glance.
constexpr std::array<Wash, 13> washes{{
    {"email", "#7FA7D9", "#C4DAF1", "#2D4E7A"},
    {"quibb-calendar", "#EE9479", "#F8CFB2", "#8A3A22"},
    {"contacts", "#93BE9C", "#D3E6CB", "#345C3C"},
    {"trips", "#72C0C6", "#C2E5DF", "#21575B"},
    {"calls", "#89C987", "#D5ECC6", "#2E652F"},
    {"sms", "#9CA5E4", "#D5D8F5", "#393E85"},
    {"files", "#E4BB62", "#F4E0A9", "#775414"},
    {"passwords", "#8C99AE", "#CFD5DF", "#323C4E"},
    {"browser", "#70B2DF", "#C6E1F3", "#1E4E72"},
    {"scheduled", "#EFAE74", "#F8DBB8", "#7B4816"},
    {"settings", "#A8A7A0", "#DEDCD3", "#44433E"},
    {"connector-store", "#B294D5", "#E3D5F1", "#503276"},
    {"invites", "#E78BA5", "#F6CDD8", "#7E2A43"},
}};

// The pointer leads into the constant table, so it stays valid; null means the key has no wash.
const Wash* washOf(const QString& key)
{
    for (const Wash& w : washes)
        if (key == QLatin1String(w.key))
            return &w;
    return nullptr;
}

// A stable pseudo-random stream per key, so every tile keeps its brush strokes from one draw to the next.
struct Strokes {
    quint32 state;
    // Folds the key in by xor and multiply, wrapping at 32 bits, so the order of the characters
    // counts as well as which they are.
    explicit Strokes(const QString& key) : state(2166136261u)
    {
        for (const QChar c : key)
            state = (state ^ c.unicode()) * 16777619u;
    }
    // Three xorshift steps move the state on, and the result lies in [0, 1) in steps of 0.0001: a
    // state of 12500 after the shifts gives 0.25.
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state % 10000) / 10000.0;
    }
};

// One closed outline in fractions of the box: from the bottom tip up the left lobe to the notch,
// then mirrored down the right. The control points at -0.02 and 1.02 lie outside the box, but the
// curve itself stays within it.
void paintHeart(QPainter& painter, const QRectF& box, const QColor& colour)
{
    const double w = box.width(), h = box.height(), x = box.left(), y = box.top();
    QPainterPath heart;
    heart.moveTo(x + w * 0.5, y + h * 0.92);
    heart.cubicTo(x + w * 0.1, y + h * 0.62, x - w * 0.02, y + h * 0.32, x + w * 0.2, y + h * 0.14);
    heart.cubicTo(x + w * 0.34, y + h * 0.03, x + w * 0.47, y + h * 0.1, x + w * 0.5, y + h * 0.24);
    heart.cubicTo(x + w * 0.53, y + h * 0.1, x + w * 0.66, y + h * 0.03, x + w * 0.8, y + h * 0.14);
    heart.cubicTo(x + w * 1.02, y + h * 0.32, x + w * 0.9, y + h * 0.62, x + w * 0.5, y + h * 0.92);
    painter.fillPath(heart, colour);
}

// Roof, columns and base form one path and must not overlap, as the default odd-even fill would
// leave holes there. The columns start at 0.14, 0.34, 0.54 and 0.74 of the width; the last ends at
// 0.86, which keeps the row centred.
void paintBank(QPainter& painter, const QRectF& box, const QColor& colour)
{
    const double w = box.width(), h = box.height(), x = box.left(), y = box.top();
    QPainterPath bank;
    bank.moveTo(x + w * 0.5, y + h * 0.06);
    bank.lineTo(x + w * 0.96, y + h * 0.3);
    bank.lineTo(x + w * 0.04, y + h * 0.3);
    bank.closeSubpath();
    for (int column = 0; column < 4; ++column)
        bank.addRect(QRectF(x + w * (0.14 + column * 0.2), y + h * 0.38, w * 0.12, h * 0.38));
    bank.addRect(QRectF(x + w * 0.06, y + h * 0.82, w * 0.88, h * 0.12));
    painter.fillPath(bank, colour);
}

// The provider's own mark: its initial in the provider's colour.
QColor providerColour(const QString& provider)
{
    static const std::pair<const char*, const char*> known[] = {
        {"google", "#4285F4"},     {"gmail", "#D93025"},   {"calendar", "#1A73E8"}, {"tasks", "#1967D2"},
        {"drive", "#188038"},      {"docs", "#4285F4"},    {"sheets", "#0F9D58"},   {"slides", "#F4B400"},
        {"contacts", "#1A73E8"},   {"outlook", "#0F6CBD"}, {"notion", "#191919"},   {"linear", "#5E6AD2"},
        {"github", "#24292F"},     {"monday", "#FF3D57"},  {"todoist", "#E44332"},  {"granola", "#5B7F3A"},
        {"quickbooks", "#2CA01C"}, {"natural", "#0B8F6A"}, {"link", "#00A866"},     {"native-contacts", "#8E8E93"},
    };
    for (const auto& [name, hex] : known)
        if (provider == QLatin1String(name))
            return colorFromHex(QString::fromLatin1(hex));
    // A name outside the table takes its hue from its own hash, so it keeps one colour from run to
    // run; saturation and value are fixed.
    Strokes hue(provider);
    return QColor::fromHsvF(hue.next(), 0.55, 0.7);
}

// Leaves its pen, brush and font set on the painter, so the caller has to save and restore around
// it.
void paintProviderMark(QPainter& painter, const QRectF& box, const QString& provider)
{
    const QColor colour = providerColour(provider);
    painter.setPen(QPen(colour, std::max(1.0, box.width() * 0.07)));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the ellipse, so the inset must exceed half its width: in a box of 100 the
    // pen is 7 wide and reaches 3.5 outwards, within the inset of 6.
    const double inset = box.width() * 0.06;
    painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    painter.setPen(colour);
    painter.setFont(MiniDesignText::systemFont(box.height() * 0.5, QFont::Bold));
    painter.drawText(box, Qt::AlignCenter, provider.left(1).toUpper());
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

MiniAppArtworkSource* source()
{
    return installed().data();
}

// Null removes the source. Icons already on screen are not repainted by this call.
void setSource(MiniAppArtworkSource* source)
{
    installed() = source;
}

// A side of 72 gives a radius of 16.2.
double radius(double side)
{
    return side * 0.225;
}

// A provider rules the watercolour out, except for the two phone contacts ids, which share the
// contacts wash. So "email" alone gives "watercolor-email", "email" with "gmail" gives nothing,
// and "iphone-contacts" gives "watercolor-contacts" with or without a provider. paint() strips the
// prefix again, so the two must change together.
std::optional<QString> watercolorAsset(const QString& id, const std::optional<QString>& provider)
{
    const bool phoneContacts = id == u"iphone-contacts" || id == u"native-contacts";
    if (provider && !phoneContacts)
        return std::nullopt;
    const QString key = phoneContacts ? QStringLiteral("contacts") : id;
    if (!washOf(key))
        return std::nullopt;
    return QStringLiteral("watercolor-") + key;
}

std::pair<QColor, QColor> gradientColors(const QString& id, bool dark)
{
    if (id == u"money")
        return dark ? std::pair{colorFromHex(QStringLiteral("#204C37")), colorFromHex(QStringLiteral("#133624"))}
                    : std::pair{colorFromHex(QStringLiteral("#8be98b")), colorFromHex(QStringLiteral("#37b95a"))};
    // In light mode both stops are the same, so the gradient comes out as flat white.
    return dark ? std::pair{colorFromHex(QStringLiteral("#282C30")), colorFromHex(QStringLiteral("#1D2024"))}
                : std::pair{colorFromHex(QStringLiteral("#FFFFFF")), colorFromHex(QStringLiteral("#FFFFFF"))};
}

QColor edgeColour(bool dark, bool increasedContrast)
{
    // Contrast changes just the dark edge, from 0.1 to 0.3 opacity; the light one is black at
    // alpha 9 of 255 either way.
    if (dark)
        return QColor(255, 255, 255, qRound(255 * (increasedContrast ? 0.3 : 0.1)));
    return QColor(0, 0, 0, qRound(255 * 0.035));
}

void paintWatercolor(QPainter& painter, const QRectF& rect, const QString& key)
{
    // An unknown key draws nothing and returns before save(), so the painter is left as it was.
    const Wash* wash = washOf(key);
    if (!wash)
        return;
    const QColor pigment = colorFromHex(QString::fromLatin1(wash->pigment));
    const QColor bloom = colorFromHex(QString::fromLatin1(wash->bloom));
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath tile = KitPainting::continuousRect(rect, radius(side));
    // The pools below may reach past the tile; the clip cuts them at its rounded corners.
    painter.setClipPath(tile);
    // Paper, then the light wash over most of it, then pooled pigment where the brush lingered.
    painter.fillPath(tile, colorFromHex(QStringLiteral("#FBF7EE")));
    QLinearGradient paper(rect.topLeft(), rect.bottomRight());
    paper.setColorAt(0, withAlpha(bloom, 0.9));
    paper.setColorAt(1, withAlpha(bloom, 0.55));
    painter.fillPath(tile, paper);
    // Seeded anew for this call; a stream kept between calls would move the strokes at each
    // repaint.
    Strokes strokes(key);
    painter.setPen(Qt::NoPen);
    // A pool uses five draws from the stream, so adding, dropping or reordering one shifts the
    // pools after it as well. Centres fall between 0.15 and 0.85 of the side, radii between 0.22
    // and 0.44: on a side of 100, a draw of 0.5 gives a radius of 33.
    for (int i = 0; i < 6; ++i) {
        const QPointF centre(rect.left() + side * (0.15 + 0.7 * strokes.next()),
                             rect.top() + side * (0.15 + 0.7 * strokes.next()));
        const double r = side * (0.22 + 0.22 * strokes.next());
        QRadialGradient pool(centre, r);
        const double strength = 0.25 + 0.3 * strokes.next();
        pool.setColorAt(0, withAlpha(pigment, strength * 0.7));
        pool.setColorAt(0.75, withAlpha(pigment, strength)); // pigment gathers at a wash's rim
        pool.setColorAt(1, withAlpha(pigment, 0));
        painter.setBrush(pool);
        // Multiplying one axis and dividing the other keeps the area: a radius of 30 stretched by
        // 1.2 becomes 36 by 25. The gradient stays a circle of 30, so the long ends fade out fully
        // while the short sides stop at 25, before the fade is complete, and show a firmer edge.
        const double stretch = 0.8 + 0.4 * strokes.next();
        painter.drawEllipse(centre, r * stretch, r / stretch);
    }
    // A darker bleed along the lower edge, as the paint runs down the tilted paper.
    QLinearGradient run(QPointF(rect.left(), rect.top() + side * 0.55), rect.bottomLeft());
    // Above its start, at 55% of the side, the gradient carries on with this clear stop, so the
    // upper part of the tile is untouched.
    run.setColorAt(0, withAlpha(pigment, 0));
    run.setColorAt(1, withAlpha(pigment.darker(115), 0.45));
    painter.fillPath(tile, run);
    // The glyph is drawn without the tile's clip; restore() brings back the clip the caller had.
    painter.setClipping(false);
    // A key that NativeConnector doesn't know leaves the wash without a glyph.
    if (const auto app = NativeConnector::find(key == u"contacts" ? QStringLiteral("contacts") : key))
        SystemSymbol::paint(painter, rect, app->symbol, withAlpha(colorFromHex(QString::fromLatin1(wash->ink)), 0.88),
                            side * 0.42);
    painter.restore();
}

// Fills the tile, then puts at most one mark on it. Without a provider, an id other than money or
// health leaves the plain tile.
void paintGlyphTile(QPainter& painter, const QRectF& rect, const QString& id, const std::optional<QString>& provider,
                    bool dark)
{
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [from, to] = gradientColors(id, dark);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillPath(KitPainting::continuousRect(rect, radius(side)), fill);
    const QPointF centre = rect.center();
    // The order matters: money and health are tested before the general provider case, so they
    // keep their own glyph even when a provider is given.
    if (id == u"money") {
        // The sizes are stated for a tile of 72 and scale with it; there the bank is 34.5 wide.
        // side is a double, so the division keeps its fraction.
        const double s = side * 30 / 72 * 1.15;
        paintBank(painter, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), Qt::white);
    } else if (id == u"health" || provider == u"apple-health") {
        const double s = side * 33 / 72 * 1.15;
        paintHeart(painter, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s),
                   colorFromHex(QStringLiteral("#FF2D55")));
    } else if (provider) {
        const double s = side * 44 / 72;
        paintProviderMark(painter, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), *provider);
    }
    painter.restore();
}

// Takes its radius from the same rect as the fill, so pass the tile's own rect or the corners
// won't line up.
void paintEdge(QPainter& painter, const QRectF& rect, const ThemeTraits& traits)
{
    KitPainting::strokeInside(painter, rect, radius(std::min(rect.width(), rect.height())),
                              edgeColour(traits.dark, traits.highContrast));
}

void paint(QPainter& painter, const QRectF& rect, const QString& id, const std::optional<QString>& provider,
           MiniAppArtworkSource* source, const ThemeTraits& traits)
{
    // Tested before the source, so a built-in wash wins over any artwork offered for the same id.
    // It also gets no edge stroke.
    if (const auto asset = watercolorAsset(id, provider)) {
        paintWatercolor(painter, rect, asset->mid(int(qstrlen("watercolor-"))));
        return;
    }
    const double side = std::min(rect.width(), rect.height());
    // The side is cut to a whole number for the request: 47.9 asks for 47. A null source counts as
    // having no artwork.
    const auto art =
        source ? source->artwork(ConnectorPresentation::catalogID(id, provider), int(side), traits.dark) : std::nullopt;
    if (!art) {
        paintGlyphTile(painter, rect, id, provider, traits.dark);
        paintEdge(painter, rect, traits);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath tile = KitPainting::continuousRect(rect, radius(side));
    // Intersecting keeps a clip the caller has set, such as that of a scrolled list.
    painter.setClipPath(tile, Qt::IntersectClip);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour is placed at 0
    // directly, since the formula would divide zero by zero.
    for (size_t c = 0; c < art->background.size(); ++c)
        fill.setColorAt(art->background.size() == 1 ? 0 : double(c) / double(art->background.size() - 1),
                        art->background[c]);
    // Without colours the gradient has no stops, which Qt would paint from black to white, hence
    // the plain white brush.
    painter.fillPath(tile, art->background.empty() ? QBrush(Qt::white) : QBrush(fill));
    // The glyph tile brings its own fill over the same shape, covering the background just
    // painted.
    if (art->image.isNull()) {
        paintGlyphTile(painter, rect, id, provider, traits.dark);
    } else {
        // The clamp keeps the image from vanishing or outgrowing the tile: on a side of 50, a
        // scale of 0.6 gives 30 and a scale of 2 gives 50. The image is stretched to this square,
        // whatever its own proportions.
        const double inner = side * std::clamp(art->scale, 0.05, 1.0);
        const QRectF box(rect.center().x() - inner / 2, rect.center().y() - inner / 2, inner, inner);
        if (art->templated) {
            // A template keeps its shape and takes the palette's foreground colour.
            QImage tinted = art->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&tinted);
            // SourceIn keeps the alpha already in the image and replaces its colour, which is why
            // the copy needs a format with an alpha channel. The source's own image stays
            // unchanged.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), art->foreground);
            // The painter has to let go of the image before it is drawn below.
            tint.end();
            painter.drawImage(box, tinted);
        } else {
            painter.drawImage(box, art->image);
        }
    }
    painter.restore();
    // Drawn after restore(), so the tile's clip doesn't shave the stroke's outer side.
    paintEdge(painter, rect, traits);
}

void paintCustomMCP(QPainter& painter, const QRectF& rect, const ThemeTraits& traits)
{
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [from, to] = gradientColors(QString(), traits.dark);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillPath(KitPainting::continuousRect(rect, radius(side)), fill);
    // Three linked nodes.
    const QColor ink = colorFromHex(QStringLiteral("#2F8F5B"));
    const QPointF c = rect.center();
    const double r = side * 0.26;
    // The points lie about r from the centre, a third of a turn apart. On a side of 100, r is 26
    // and they sit at (0, -26), (-22.6, 13) and (22.6, 13) from it.
    const QPointF nodes[] = {c + QPointF(0, -r), c + QPointF(-r * 0.87, r * 0.5), c + QPointF(r * 0.87, r * 0.5)};
    painter.setPen(QPen(ink, std::max(1.0, side * 0.035), Qt::DashLine, Qt::RoundCap));
    painter.drawPolygon(nodes, 3);
    // The dots come after the lines so that they cover the corners where the dashes meet.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (const QPointF& n : nodes)
        painter.drawEllipse(n, side * 0.075, side * 0.075);
    painter.restore();
    paintEdge(painter, rect, traits);
}

// Takes no theme traits, so the mark looks the same in light and dark, and it has no edge stroke.
void paintAppMark(QPainter& painter, const QRectF& rect)
{
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath tile = KitPainting::continuousRect(rect, radius(side));
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, colorFromHex(QStringLiteral("#F6D6A8")));
    fill.setColorAt(1, colorFromHex(QStringLiteral("#E79A6B")));
    painter.fillPath(tile, fill);
    // Quibb's face: a soft blob with two eyes.
    const QRectF blob = rect.adjusted(side * 0.2, side * 0.22, -side * 0.2, -side * 0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorFromHex(QStringLiteral("#FFF8EF")));
    painter.drawEllipse(blob);
    painter.setBrush(colorFromHex(QStringLiteral("#3B2A20")));
    const double eye = side * 0.075;
    // The ellipse takes radii, so on a side of 100 an eye is 7.5 wide and 10.5 high, and the two
    // are centred 12 to the left and right of the blob's middle.
    for (const double dx : {-0.12, 0.12})
        painter.drawEllipse(QPointF(blob.center().x() + side * dx, blob.center().y() - side * 0.02), eye / 2,
                            eye * 0.7);
    painter.restore();
}

} // namespace tessary::MiniAppIconArt
