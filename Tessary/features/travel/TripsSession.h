#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/travel/TripsClient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

class ConnectorArtworkCache;
class Pasteboard;

// What the trips screens are handed: the session's token as it changes, the reads, the clipboard,
// the artwork fetcher, the hand-off to the chat, the assistant's name and where itinerary PDFs go.
class TripsSession : public QObject {
    Q_OBJECT
public:
    struct Services {
        TripsClient* client = nullptr;
        Pasteboard* pasteboard = nullptr;
        ConnectorArtworkCache* artwork = nullptr;
        std::function<void(const QuibbHandoff&)> onAsk;
        std::function<QString()> assistantName;
        // A private folder for itinerary PDFs; made when first needed.
        std::function<QString()> shareRoot;
    };

    TripsSession(std::optional<QString> token, Services services, QObject* parent = nullptr)
        : QObject(parent), token_(std::move(token)), services_(std::move(services))
    {
    }

    const std::optional<QString>& token() const { return token_; }
    void setToken(std::optional<QString> token)
    {
        if (token == token_)
            return;
        token_ = std::move(token);
        emit tokenChanged();
    }
    const Services& services() const { return services_; }
    QString assistantName() const
    {
        return services_.assistantName ? services_.assistantName() : QStringLiteral("Quibb");
    }

signals:
    void tokenChanged();

private:
    std::optional<QString> token_;
    Services services_;
};

} // namespace tessary
