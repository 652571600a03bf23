#pragma once

#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/travel/TripsClient.h"

#include <QString>

#include <functional>
#include <optional>

namespace tessary {

class Clock;
class ConnectorArtworkCache;
class Pasteboard;

// What the trips screens are handed beside the account and the hand-off to the chat: the reads,
// the clipboard, the artwork fetcher, where itinerary PDFs go and the clock their notes go by.
class TripsSession : public MiniAppSession {
    Q_OBJECT
public:
    struct Services {
        TripsClient* client = nullptr;
        Pasteboard* pasteboard = nullptr;
        ConnectorArtworkCache* artwork = nullptr;
        Ask onAsk;
        // A private folder for itinerary PDFs; made when first needed.
        std::function<QString()> shareRoot;
        Clock* clock = nullptr; // none: the system's
    };

    TripsSession(std::optional<QString> token, Services services, QObject* parent = nullptr)
        : MiniAppSession(std::move(token), services.onAsk, parent), services_(std::move(services))
    {
    }

    const Services& services() const { return services_; }

private:
    Services services_;
};

} // namespace tessary
