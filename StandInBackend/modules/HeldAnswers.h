#pragma once

#include "StandInBackend/StandInServer.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::standin {

// Requests a test holds back: the next request of a method waits until release(), which answers it
// as the module stands then, or, held with holdNextAnswer(), as it stood when the request came (an
// answer that is late rather than a request that is slow). Routes that can be held are stream
// routes; route() wraps a plain handler.
class HeldAnswers {
public:
    void holdNext(const QByteArray& method) { holds_.push_back({method, false}); }
    void holdNextAnswer(const QByteArray& method) { holds_.push_back({method, true}); }
    qsizetype heldCount() const { return qsizetype(held_.size()); }

    void release()
    {
        std::vector<Held> held = std::exchange(held_, {});
        for (Held& h : held)
            h.writer->respond(h.answer ? *h.answer : h.handler(h.request));
    }

    // Installs `handler` on the server so that a held request waits for release().
    void route(StandInServer& server, const QByteArray& method, const QString& pattern, Handler handler)
    {
        server.streamRoute(method, pattern,
                           [this, handler](const Request& request, std::shared_ptr<StreamWriter> writer) {
                               for (auto it = holds_.begin(); it != holds_.end(); ++it) {
                                   if (it->method == request.method) {
                                       std::optional<Response> answer;
                                       if (it->answerNow)
                                           answer = handler(request);
                                       holds_.erase(it);
                                       held_.push_back({request, std::move(writer), handler, std::move(answer)});
                                       return;
                                   }
                               }
                               writer->respond(handler(request));
                           });
    }

private:
    struct Hold {
        QByteArray method;
        bool answerNow = false;
    };
    struct Held {
        Request request;
        std::shared_ptr<StreamWriter> writer;
        Handler handler;
        std::optional<Response> answer;
    };

    std::deque<Hold> holds_;
    std::vector<Held> held_;
};

} // namespace tessary::standin
