#pragma once

#include "StandInBackend/StandInServer.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::standin {

// How a route that works out its answer off the stand-in's thread gives it, back on that thread:
// `send` once; `wanted` meanwhile says whether anyone still waits for it (a client gone wants nothing
// kept for it).
struct Later {
    std::function<bool()> wanted;
    std::function<void(const Response&)> send;
};
using LaterHandler = std::function<void(const Request&, Later)>;

// Requests a test holds back: the next request of a method waits until release(), which answers it
// as the module stands then, or, held with holdNextAnswer(), as it stood when the request came (an
// answer that is late rather than a request that is slow). Routes that can be held are stream
// routes; route() wraps a plain handler, routeLater() one that answers later.
class HeldAnswers {
public:
    void holdNext(const QByteArray& method) { holds_.push_back({method, false}); }
    void holdNextAnswer(const QByteArray& method) { holds_.push_back({method, true}); }
    qsizetype heldCount() const { return qsizetype(held_.size()); }

    void release()
    {
        std::vector<std::function<void()>> held = std::exchange(held_, {});
        for (const auto& letGo : held)
            letGo();
    }

    // Installs `handler` on the server so that a held request waits for release().
    void route(StandInServer& server, const QByteArray& method, const QString& pattern, Handler handler)
    {
        server.streamRoute(method, pattern,
                           [this, handler](const Request& request, std::shared_ptr<StreamWriter> writer) {
                               const auto hold = take(request.method);
                               if (!hold) {
                                   writer->respond(handler(request));
                               } else if (hold->answerNow) {
                                   held_.push_back([writer, answer = handler(request)] { writer->respond(answer); });
                               } else {
                                   held_.push_back([writer, handler, request] { writer->respond(handler(request)); });
                               }
                           });
    }

    // The same for a handler that answers later.
    void routeLater(StandInServer& server, const QByteArray& method, const QString& pattern, LaterHandler handler)
    {
        server.streamRoute(method, pattern,
                           [this, handler](const Request& request, std::shared_ptr<StreamWriter> writer) {
                               const auto hold = take(request.method);
                               if (!hold) {
                                   handler(request, later(writer));
                               } else if (hold->answerNow) {
                                   // Worked out now, given once both it is ready and it is let go.
                                   auto pending = std::make_shared<Pending>(Pending{writer, {}, false});
                                   handler(request, Later{[writer] { return writer->isOpen(); },
                                                          [pending](const Response& r) { pending->give(r); }});
                                   held_.push_back([pending] { pending->letGo(); });
                               } else {
                                   held_.push_back([writer, handler, request] { handler(request, later(writer)); });
                               }
                           });
    }

private:
    struct Hold {
        QByteArray method;
        bool answerNow = false;
    };
    struct Pending {
        std::shared_ptr<StreamWriter> writer;
        std::optional<Response> answer;
        bool released = false;
        void give(const Response& response)
        {
            if (released)
                writer->respond(response);
            else
                answer = response;
        }
        void letGo()
        {
            released = true;
            if (answer)
                writer->respond(*answer);
        }
    };

    std::optional<Hold> take(const QByteArray& method)
    {
        for (auto it = holds_.begin(); it != holds_.end(); ++it) {
            if (it->method == method) {
                Hold hold = *it;
                holds_.erase(it);
                return hold;
            }
        }
        return std::nullopt;
    }
    static Later later(const std::shared_ptr<StreamWriter>& writer)
    {
        return Later{[writer] { return writer->isOpen(); },
                     [writer](const Response& response) { writer->respond(response); }};
    }

    std::deque<Hold> holds_;
    std::vector<std::function<void()>> held_;
};

} // namespace tessary::standin
