#pragma once

#include "StandInBackend/StandInServer.h"

#include <QWebSocketServer>

#include <deque>
#include <memory>

namespace tessary::standin {

// The live dictation stream: checks the bearer, answers the start message with "ready", counts the
// PCM it hears and answers the finish message with a transcript naming the seconds heard.
class QuilletStreamModule : public StandInModule {
public:
    struct Script {
        int readyDelayMs = 0;
        std::optional<int> errorStatus{}; // "error" with this status in place of "ready"
        bool foreignID = false; // "completed" names another dictation
        bool cut = false; // the connection drops at the finish message
    };

    void install(StandInServer& server) override;
    void scriptNextStream(Script script) { scripts_.push_back(script); }
    // Seconds of 16-bit 24 kHz mono PCM heard by the streams so far.
    double secondsHeard() const { return static_cast<double>(bytesHeard_) / 48000.0; }

private:
    void serve(QWebSocket* socket);

    StandInServer* server_ = nullptr;
    std::unique_ptr<QWebSocketServer> sockets_;
    std::deque<Script> scripts_;
    qint64 bytesHeard_ = 0;
};

} // namespace tessary::standin
