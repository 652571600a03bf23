/*
 * Turns a catalogue entry into the colours and image an app icon is painted with, and passes on
 * changes of the store and the artwork cache as one signal, so icons can ask again.
 */
#include "Tessary/features/connections/ConnectorIconSource.h"

#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

namespace tessary {

ConnectorIconSource::ConnectorIconSource(NativeConnectionStore& store, ConnectorArtworkCache& cache, QObject* parent)
    : MiniAppArtworkSource(parent), store_(store), cache_(cache)
{
    connect(&store, &ChangeNotifier::changed, this, &MiniAppArtworkSource::changed);
    connect(&cache, &ConnectorArtworkCache::loaded, this, &MiniAppArtworkSource::changed);
}

std::optional<MiniAppArtwork> ConnectorIconSource::artwork(const QString& catalogID, int side, bool dark)
{
    const auto entry = store_.presentationFor(catalogID);
    if (!entry)
        return std::nullopt;
    const auto& palette = dark ? entry->dark : entry->light;
    MiniAppArtwork art;
    for (const QString& hex : palette.background)
        art.background.push_back(colorFromHex(hex));
    art.foreground = colorFromHex(palette.foreground);
    art.templated = entry->symbol.kind == u"template";
    art.scale = entry->symbol.scale;
    // The image is requested at its drawn size: side 40 at scale 0.6 asks for 24. The clamp
    // affects only this request, so scale 0 asks for 2 and 1.5 for 40, while `art.scale` keeps the
    // catalogue's value.
    if (const auto url = store_.artworkURL(dark ? entry->symbol.dark_url : entry->symbol.light_url))
        art.image = cache_.image(*url, qRound(side * std::clamp(art.scale, 0.05, 1.0)));
    return art;
}

} // namespace tessary
