#pragma once

#include "Tessary/ui/kit/MiniAppIconArt.h"

namespace tessary {

class ConnectorArtworkCache;
class NativeConnectionStore;

// Icons' catalogue artwork from the account's connection store: the entry's palette for the
// scheme, and its picture through the artwork cache (a refused address never loads).
class ConnectorIconSource : public MiniAppArtworkSource {
    Q_OBJECT
public:
    ConnectorIconSource(NativeConnectionStore& store, ConnectorArtworkCache& cache, QObject* parent = nullptr);

    std::optional<MiniAppArtwork> artwork(const QString& catalogID, int side, bool dark) override;

private:
    NativeConnectionStore& store_;
    ConnectorArtworkCache& cache_;
};

} // namespace tessary
