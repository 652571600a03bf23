/*
 * Lets a test play the call history server by hand. Each overridden method records its arguments
 * as a Request in the vector for its kind, then suspends on that request's Pending. The test finds
 * the request there, inspects the arguments and calls answer or fail, which lets the waiting
 * coroutine go on. QCoro tasks start running when called, so a request is already recorded before
 * its task is awaited.
 */
#pragma once

#include "TessaryCore/net/CallHistoryClient.h"
#include "tests/core/calls/ScriptedPhoneCallClient.h"

#include <memory>
#include <vector>

namespace tessary::test {

// A CallHistoryClient that answers nothing by itself: every request waits until the test
// answers it, in whatever order the test chooses.
class ScriptedCallHistoryClient : public CallHistoryClient {
public:
    // Copies of a Request share one Pending, so answering a copy answers the original. Prefer a
    // copy to a reference into the vectors, since a later request may move their elements.
    template <typename T, typename... Arguments>
    struct Request {
        std::tuple<Arguments...> arguments;
        std::shared_ptr<Pending<T>> pending = std::make_shared<Pending<T>>();

        template <size_t I>
        const auto& get() const
        {
            return std::get<I>(arguments);
        }
        void answer(T value) { pending->answer(std::move(value)); }
        template <typename E>
        void fail(E error)
        {
            // A failure is delivered as an answer too, so it also settles the request and
            // answered() becomes true.
            pending->answer(failing<T>(std::move(error)));
        }
        bool answered() const { return pending->settled(); }
    };

    using PhoneRequest = Request<SavedPhoneCallPage, QString, QString, int>; // token, query, offset
    using VoiceRequest = Request<NativeVoiceSummaryPage, QString, std::optional<QString>>; // token, cursor
    using IdentityRequest =
        Request<std::vector<NativeContactIdentityResult>, std::vector<NativeContactIdentityQuery>, QString>;
    using DetailRequest = Request<NativeVoiceDetail, QString, QString>; // id, token
    using FileRequest = Request<QByteArray, ConversationFile, QString>;

    std::vector<PhoneRequest> phone;
    std::vector<VoiceRequest> voice;
    std::vector<IdentityRequest> identity;
    std::vector<DetailRequest> detail;
    std::vector<FileRequest> files;

    QCoro::Task<SavedPhoneCallPage> phoneCalls(QString token, QString query, int offset) override
    {
        phone.push_back({{token, query, offset}});
        // Held as a local copy because phone may reallocate while this coroutine is suspended,
        // which would leave a reference to its last element dangling. The methods below do the
        // same.
        auto pending = phone.back().pending;
        co_return co_await pending->wait({}, false);
    }
    QCoro::Task<NativeVoiceSummaryPage> voiceSummaries(QString token, std::optional<QString> cursor) override
    {
        voice.push_back({{token, cursor}});
        auto pending = voice.back().pending;
        co_return co_await pending->wait({}, false);
    }
    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token, CancellationToken) override
    {
        // The cancellation token is neither recorded nor watched, so cancelling does not end this
        // wait; the test still has to answer.
        identity.push_back({{queries, token}});
        auto pending = identity.back().pending;
        co_return co_await pending->wait({}, false);
    }
    QCoro::Task<NativeVoiceDetail> voiceDetail(QString id, QString token) override
    {
        detail.push_back({{id, token}});
        auto pending = detail.back().pending;
        co_return co_await pending->wait({}, false);
    }
    QCoro::Task<QByteArray> sharedFile(ConversationFile file, QString token) override
    {
        files.push_back({{file, token}});
        auto pending = files.back().pending;
        co_return co_await pending->wait({}, false);
    }
};

} // namespace tessary::test
