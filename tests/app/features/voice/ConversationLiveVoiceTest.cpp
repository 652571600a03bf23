/*
 * Runs the live voice controller through whole calls on a manual clock, a fake client and fake
 * transports, where nothing completes until the test says so. A call passes through permission,
 * offer, session request, answer and the provider's start event, and Harness has one method to
 * release each of these. The scenarios release them early, late, with errors or not at all, then
 * check state, notice, diagnostics and requests sent. Ending a call sends a close request that can
 * outlast it and hold back the next call, so many rows depend on the order of end, start and
 * confirmClose.
 */
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/CodedError.h"
#include "tests/app/features/voice/LiveVoiceFakes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;
using State = ConversationLiveVoice::State;
using Name = VoiceDiagnosticEvent::Name;

// The id contains letters, so its upper-case and lower-case forms differ; the voice event scenario
// needs that. Being fixed, it also stands apart from the id a call makes for itself.
const QUuid backendID = QUuid::fromString(QStringLiteral("{5a0e3f4c-3b61-4b0a-9c5e-7d2b1f0a9e11}"));

// One controller on fakes: the test answers every wait in the order it chooses.
struct Harness {
    // The controller receives bare pointers to the clock and the client. Both are declared before
    // it, so they are destroyed after it.
    ManualClock clock;
    FakeLiveVoiceClient client;
    // Shared ownership keeps every transport reachable after the controller has dropped it, so a
    // test can still answer it late or read its counters.
    std::vector<std::shared_ptr<FakeLiveVoiceTransport>> transports;
    std::unique_ptr<ConversationLiveVoice> voice;
    std::vector<State> states;

    Harness()
    {
        ConversationLiveVoice::Dependencies deps;
        deps.client = &client;
        deps.clock = &clock;
        // Diagnostics get the same clock, so their times move with advance() too.
        deps.diagnostics.clock = &clock;
        // Each call asks for one transport, which makes the size of this list a count of the calls
        // really started.
        deps.makeTransport = [this] {
            transports.push_back(std::make_shared<FakeLiveVoiceTransport>());
            return transports.back();
        };
        voice = std::make_unique<ConversationLiveVoice>(std::move(deps));
        QObject::connect(voice.get(), &ConversationLiveVoice::stateChanged, [this](State s) { states.push_back(s); });
    }
    // Whatever is still waiting ends with the harness: the call ends, every prompt is refused,
    // every request fails or is confirmed, so no step is left suspended.
    ~Harness()
    {
        // Ending comes first, so the answers released below reach a call that is already over and
        // can't push it forward. Many of them were given during the scenario, so the fakes have to
        // accept a second one.
        voice->end(true);
        const auto refused = std::make_exception_ptr(URLError::make(URLError::cancelled));
        for (const auto& transport : transports) {
            transport->permission.resolve(false);
            transport->offer.fail(refused);
            transport->applied.fail(refused);
        }
        for (const auto& session : client.sessions)
            session.answer.fail(refused);
        settle();
        // The size is read anew on each pass, as settling one close can let another be requested.
        // A range-based loop would break if the vector grew.
        for (size_t i = 0; i < client.closes.size(); ++i) {
            client.closes[i].done.resolve(true);
            settle();
        }
    }

    // Refers to the newest call's transport and needs at least one start before it. After a second
    // start, the earlier transport is reached through the list.
    FakeLiveVoiceTransport& transport() { return *transports.back(); }

    void start(const QString& token = QStringLiteral("tok"), ConversationLiveVoice::StartSource source = {})
    {
        voice->start(token, QStringLiteral("voice-session"), nullptr, source);
        settle();
    }
    void grant(bool granted = true)
    {
        transport().permission.resolve(granted);
        settle();
    }
    void offer()
    {
        transport().offer.resolve(QStringLiteral("v=0 offer"));
        settle();
    }
    void answerSession(const QUuid& id = backendID)
    {
        // Answers the most recent session request. If an offer is still held back, that is an
        // earlier call's request, so check that a new one was sent.
        client.sessions.back().answer.resolve(LiveVoiceAnswer{id, QStringLiteral("v=0 answer")});
        settle();
    }
    void apply()
    {
        transport().applied.resolve(true);
        settle();
    }
    void confirmClose(size_t index = 0)
    {
        // Closes are indexed in the order they were requested; at() throws if that close has not
        // been asked for.
        client.closes.at(index).done.resolve(true);
        settle();
    }
    // Permission, offer, session and answer, then the provider starts the session.
    void goLive()
    {
        start();
        grant();
        offer();
        answerSession();
        apply();
        transport().emitEvent(QStringLiteral("session.started"));
        settle();
    }
    void end(bool silently = false)
    {
        voice->end(silently);
        settle();
    }

    // Every event the current call recorded: those already posted, then those still queued.
    std::vector<VoiceDiagnosticEvent> events() const
    {
        std::vector<VoiceDiagnosticEvent> all;
        // The events hang on the current call, so this comes back empty once the call has ended.
        // Read them before end().
        const auto* call = voice->call();
        if (!call)
            return all;
        // Uploads of all calls land in the same client, so they are picked out by the call's
        // diagnostics id. Pending events are newer and go last, which keeps the order of
        // recording.
        for (const auto& upload : client.uploads)
            if (upload.id == call->diagnostics->id())
                all.insert(all.end(), upload.events.begin(), upload.events.end());
        const auto& pending = call->diagnostics->pending();
        all.insert(all.end(), pending.begin(), pending.end());
        return all;
    }
    std::vector<Name> recorded() const
    {
        std::vector<Name> names;
        for (const auto& e : events())
            names.push_back(e.name);
        return names;
    }
};

// Items left as nullopt and an empty list are different inputs, though the controller treats both
// as nothing shared.
ConversationEvent voiceEvent(QString voiceID, std::optional<std::vector<ConversationVoiceSharedItem>> items,
                             std::optional<bool> ended = std::nullopt)
{
    ConversationEvent e;
    e.type = QStringLiteral("voice.shared");
    e.voiceID = std::move(voiceID);
    e.sharedItems = std::move(items);
    e.ended = ended;
    return e;
}

const ConversationVoiceSharedItem link{"link", "1", "https://example.com/a", std::nullopt};

// The name appears in the trace of a failure, and run gets a harness that no other row has used.
struct Scenario {
    const char* name;
    std::function<void(Harness&)> run;
};

// The concurrency of calls: every wait is released in the order the row chooses.
const std::vector<Scenario> scenarios{
    {"a call goes live through permission, offer, session and answer",
     [](Harness& h) {
         h.start();
         EXPECT_EQ(h.voice->state(), State::permission);
         h.grant();
         EXPECT_EQ(h.voice->state(), State::connecting);
         EXPECT_TRUE(h.transport().started);
         h.offer();
         ASSERT_EQ(h.client.sessions.size(), 1u);
         EXPECT_EQ(h.client.sessions[0].sdp, "v=0 offer");
         EXPECT_EQ(h.client.sessions[0].sessionID, "voice-session");
         // The request goes out under the call's diagnostics id. That is the one id known before
         // the backend answers, and a failed request is closed under it.
         EXPECT_EQ(h.client.sessions[0].id, h.voice->call()->diagnostics->id());
         h.answerSession();
         // Once the answer is in, the backend's id takes over as the call's id.
         EXPECT_EQ(h.voice->callID(), backendID);
         EXPECT_EQ(h.transport().answers, std::vector<QString>{"v=0 answer"});
         h.apply();
         EXPECT_EQ(h.voice->state(), State::connecting); // live only when the session starts
         h.transport().emitEvent("session.started");
         EXPECT_EQ(h.voice->state(), State::live);
         EXPECT_EQ(h.voice->startedAt(), h.clock.now());
         EXPECT_EQ(h.recorded(), (std::vector<Name>{Name::start_requested, Name::permission_granted, Name::offer_ready,
                                                    Name::server_ready, Name::live_ready}));
         // Offer, answer and apply all happen within connecting and announce no further change, so
         // three entries cover the whole start.
         EXPECT_EQ(h.states, (std::vector<State>{State::permission, State::connecting, State::live}));
     }},
    {"start while a call is under way changes nothing",
     [](Harness& h) {
         h.start();
         const auto* call = h.voice->call();
         // The lifecycle number moves with starts and ends, so an unchanged value shows that the
         // second start was turned away before it touched anything.
         const qint64 lifecycle = h.voice->lifecycle();
         h.voice->start("other", "s2", nullptr);
         settle();
         EXPECT_EQ(h.voice->call(), call);
         EXPECT_EQ(h.voice->lifecycle(), lifecycle);
         EXPECT_EQ(h.transports.size(), 1u);
     }},
    {"end without a call only moves the lifecycle; an older close then has no after-effects",
     [](Harness& h) {
         h.goLive();
         h.end();
         ASSERT_EQ(h.client.closes.size(), 1u);
         // The first close is still unanswered here. This end moves the lifecycle on, so when the
         // confirmation arrives it belongs to an older one: the version stays at 0 and no notice
         // appears.
         h.end(); // no call now
         h.confirmClose();
         EXPECT_EQ(h.voice->finalizedCallVersion(), 0);
         EXPECT_EQ(h.voice->notice(), std::nullopt);
     }},
    {"end while the permission prompt is open: the late answer is ignored",
     [](Harness& h) {
         h.start();
         h.end();
         EXPECT_EQ(h.transport().closeCount, 1);
         h.grant();
         // The waiting start step resumes with the late permission, finds its call gone and closes
         // the transport once more. Closing twice must therefore be harmless for a transport.
         EXPECT_EQ(h.transport().closeCount, 2);
         EXPECT_FALSE(h.transport().started);
         EXPECT_EQ(h.voice->notice(), std::nullopt);
         EXPECT_TRUE(h.client.closes.empty()); // the backend never knew the call
     }},
    {"end while signalling runs: the session the backend opens late is still closed",
     [](Harness& h) {
         h.start();
         h.grant();
         h.offer();
         h.end();
         EXPECT_TRUE(h.client.closes.empty()); // waits for the session request
         // Until this answer there was no backend id to close. The answer is used for that purpose
         // alone; it is not passed on to the transport, as the next checks show.
         h.answerSession();
         ASSERT_EQ(h.client.closes.size(), 1u);
         EXPECT_EQ(h.client.closes[0].id, backendID);
         EXPECT_TRUE(h.transport().answers.empty());
         h.confirmClose();
         // The version counts calls whose close was confirmed with no later start or end in
         // between, here going from 0 to 1.
         EXPECT_EQ(h.voice->finalizedCallVersion(), 1);
     }},
    {"a new call waits for the previous close before it sends its offer",
     [](Harness& h) {
         h.goLive();
         h.end();
         h.start();
         EXPECT_EQ(h.voice->state(), State::finishingPrevious);
         // Permission and offer may both proceed during the wait, but the state keeps saying that
         // the previous call is finishing and the session request is held back.
         h.grant();
         EXPECT_EQ(h.voice->state(), State::finishingPrevious);
         h.offer();
         EXPECT_EQ(h.client.sessions.size(), 1u); // only the first call's
         // The confirmation releases the offer prepared earlier, so the second request goes out
         // without any further step from the test.
         h.confirmClose();
         EXPECT_EQ(h.voice->state(), State::connecting);
         EXPECT_EQ(h.client.sessions.size(), 2u);
         EXPECT_EQ(h.voice->finalizedCallVersion(), 0); // the close was confirmed after another start
     }},
    {"denied permission ends the call with its notice",
     [](Harness& h) {
         h.start();
         h.grant(false);
         EXPECT_EQ(h.voice->state(), State::idle);
         // This desktop has no permission to grant: the notice says where a microphone is turned on.
         EXPECT_EQ(h.voice->notice(), "No microphone is available. Connect one or turn it on in your desktop’s "
                                      "sound settings to start voice.");
         EXPECT_FALSE(h.transport().started);
     }},
    {"a failed offer ends the call without uploading diagnostics",
     [](Harness& h) {
         h.start();
         h.grant();
         // The failure comes before any request to the backend, so there is no session to close
         // and nothing is uploaded.
         h.transport().offer.fail(std::make_exception_ptr(URLError::make(URLError::timedOut)));
         settle();
         EXPECT_EQ(h.voice->state(), State::idle);
         EXPECT_EQ(h.voice->notice(), "Could not start voice. Please try again.");
         EXPECT_TRUE(h.client.uploads.empty());
         EXPECT_TRUE(h.client.sessions.empty());
     }},
    {"a failed session request uploads the call's diagnostics",
     [](Harness& h) {
         h.start();
         h.grant();
         h.offer();
         h.client.sessions[0].answer.fail(std::make_exception_ptr(APIError::httpError(503, "busy")));
         settle();
         EXPECT_EQ(h.voice->state(), State::idle);
         EXPECT_EQ(h.voice->notice(), "Could not start voice. Please try again.");
         ASSERT_FALSE(h.client.uploads.empty());
         // The failure event carries the HTTP status as a number, so 503 arrives in the metrics as
         // http_status = 503.
         const auto& events = h.client.uploads[0].events;
         const auto failed =
             std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == Name::startup_failed; });
         ASSERT_NE(failed, events.end());
         EXPECT_EQ(failed->metrics, (std::map<QString, double>{{"http_status", 503}}));
         // The backend may have opened the session before the request failed: the id the offer
         // went out under is closed.
         ASSERT_EQ(h.client.closes.size(), 1u);
         // No answer arrived, so backendID is unknown to the controller and the call's own id is
         // used instead.
         EXPECT_EQ(h.client.closes[0].id, h.client.sessions[0].id);
     }},
    {"a refused answer uploads diagnostics and closes the opened session",
     [](Harness& h) {
         h.start();
         h.grant();
         h.offer();
         h.answerSession();
         // Here the session had been answered before the failure, so the close uses the backend's
         // id, unlike in the row above. A cancelled error from the transport counts as a failure
         // like others.
         h.transport().applied.fail(std::make_exception_ptr(URLError::make(URLError::cancelled)));
         settle();
         EXPECT_EQ(h.voice->state(), State::idle);
         EXPECT_FALSE(h.client.uploads.empty());
         ASSERT_EQ(h.client.closes.size(), 1u);
         EXPECT_EQ(h.client.closes[0].id, backendID);
     }},
    {"no session start within the timeout ends the call",
     [](Harness& h) {
         h.start();
         h.grant();
         h.offer();
         h.answerSession();
         h.apply();
         // Checks both sides of the limit: at 19,999 ms the call still waits, and the one
         // millisecond more that makes 20,000 ends it.
         h.clock.advance(19999ms);
         EXPECT_EQ(h.voice->state(), State::connecting);
         h.clock.advance(1ms);
         settle();
         EXPECT_EQ(h.voice->state(), State::idle);
         EXPECT_EQ(h.voice->notice(), "Voice connection timed out. Please try again.");
     }},
    {"a live call is not ended by the timeout",
     [](Harness& h) {
         h.goLive();
         // Thirty seconds is well past the 20-second start limit, so a timer left running after
         // the start event would end the call here.
         h.clock.advance(30s);
         settle();
         EXPECT_EQ(h.voice->state(), State::live);
     }},
    {"a failed close says the transcript may still be saving, unless silent",
     [](Harness& h) {
         h.goLive();
         h.end();
         h.client.closes[0].done.fail(std::make_exception_ptr(APIError::httpError(500, "x")));
         settle();
         EXPECT_EQ(h.voice->notice(), "Voice ended. The last part of the transcript may still be saving.");
         EXPECT_EQ(h.voice->finalizedCallVersion(), 0);

         // The notice from the first call is cleared, so that a notice after the silent end could
         // come from the second close alone. The failed first close does not hold back the new
         // call.
         h.voice->setNotice(std::nullopt);
         h.goLive();
         h.end(true);
         h.client.closes[1].done.fail(std::make_exception_ptr(APIError::httpError(500, "x")));
         settle();
         EXPECT_EQ(h.voice->notice(), std::nullopt);
     }},
    {"mute only while live",
     [](Harness& h) {
         h.start();
         // A mute before the call is live is dropped, not remembered: neither the flag nor the
         // transport changes.
         h.voice->toggleMute();
         EXPECT_FALSE(h.voice->muted());
         EXPECT_TRUE(h.transport().mutes.empty());
         // The starting call has to end first, since goLive() would otherwise be ignored as a
         // start during a call.
         h.end();
         h.goLive();
         h.voice->toggleMute();
         EXPECT_TRUE(h.voice->muted());
         EXPECT_TRUE(h.voice->activityContent().muted);
         EXPECT_EQ(h.transport().mutes, std::vector<bool>{true});
         const auto events = h.events();
         ASSERT_FALSE(events.empty());
         // The metrics hold numbers, so muted = true is recorded as 1.
         const auto& last = events.back();
         EXPECT_EQ(last.name, Name::mute_changed);
         EXPECT_EQ(last.metrics, (std::map<QString, double>{{"muted", 1}}));
     }},
    {"the background ends a starting call from the desktop but keeps one from the car and a live one",
     [](Harness& h) {
         h.start();
         h.grant();
         h.voice->handleBackground();
         settle();
         EXPECT_EQ(h.voice->state(), State::idle);

         // The call ended above had not reached the backend, so no close is pending and this one
         // goes straight to connecting. The car as its source is what keeps it alive in the
         // background.
         h.start("tok", ConversationLiveVoice::StartSource::carPlay);
         h.grant();
         h.voice->handleBackground();
         settle();
         EXPECT_EQ(h.voice->state(), State::connecting);
         h.end();

         h.goLive();
         h.voice->handleBackground();
         settle();
         EXPECT_EQ(h.voice->state(), State::live);
     }},
    {"transport events: stale ones, a second start, speaking only while live",
     [](Harness& h) {
         h.start();
         // A copy of the first call's callback is kept, because transport() refers to the second
         // call after the next start.
         const auto stale = h.transport().onEvent;
         h.end();
         h.start();
         stale("audio.ready"); // a late event of the ended call
         EXPECT_FALSE(h.voice->audioReady());
         h.transport().emitEvent("voice.speaking");
         EXPECT_FALSE(h.voice->speaking()); // not live yet
         h.grant();
         h.offer();
         h.answerSession();
         h.apply();
         h.transport().emitEvent("session.started");
         const QDateTime started = *h.voice->startedAt();
         // Time is moved on before the repeated start event; without that, a start time wrongly
         // set again would look the same.
         h.clock.advance(5s);
         h.transport().emitEvent("session.started");
         EXPECT_EQ(h.voice->startedAt(), started);
         EXPECT_EQ(h.voice->state(), State::live);
         h.transport().emitEvent("voice.speaking");
         EXPECT_TRUE(h.voice->speaking());
         h.transport().emitEvent("voice.listening");
         EXPECT_FALSE(h.voice->speaking());
         // Being live is not enough for a choice of audio route; it becomes available with the
         // audio.ready event.
         EXPECT_FALSE(h.voice->audioRouteAvailable());
         h.transport().emitEvent("audio.ready");
         EXPECT_TRUE(h.voice->audioReady());
         EXPECT_TRUE(h.voice->audioRouteAvailable());
     }},
    {"the provider's close ends the call without a notice; the close request still runs",
     [](Harness& h) {
         h.goLive();
         h.transport().emitEvent("session.closed");
         EXPECT_EQ(h.voice->state(), State::live); // torn down after the callback returns
         settle();
         EXPECT_EQ(h.voice->state(), State::idle);
         EXPECT_EQ(h.voice->notice(), std::nullopt);
         // The provider has closed its side, yet the backend is still asked to close the call.
         EXPECT_EQ(h.client.closes.size(), 1u);
     }},
    {"a transport error keeps a notice already showing and still ends the call",
     [](Harness& h) {
         h.goLive();
         h.voice->setNotice(QStringLiteral("earlier"));
         h.transport().emitEvent("error");
         settle();
         EXPECT_EQ(h.voice->notice(), "earlier");
         EXPECT_EQ(h.voice->state(), State::idle);
         // Without this confirmation the second call would stay in finishingPrevious and hold its
         // offer, and goLive() would answer the first call's session again.
         h.confirmClose(0);
         h.voice->setNotice(std::nullopt);
         h.goLive();
         h.transport().emitEvent("error");
         settle();
         EXPECT_EQ(h.voice->notice(), "Voice disconnected. You can check chat for updates.");
     }},
    {"the voice event loop: other ids skipped, case ignored, missing items empty, ended stops",
     [](Harness& h) {
         h.goLive();
         ASSERT_EQ(h.client.eventRequests.size(), 1u);
         EXPECT_EQ(h.client.eventRequests[0].id, backendID);
         auto feed = h.client.feeds[0];
         // The id arrives in upper case here and in lower case further down, and both must match
         // the same call.
         feed->push(voiceEvent(uuidUpper(backendID), std::vector{link}));
         settle();
         EXPECT_EQ(h.voice->sharedItems(), std::vector{link});
         // This event carries an empty list on purpose: were the foreign id accepted, the shared
         // link would disappear. The blank event after it has no id at all and must be skipped
         // too.
         feed->push(voiceEvent("someone-else", std::vector<ConversationVoiceSharedItem>{}));
         feed->push(ConversationEvent{});
         settle();
         EXPECT_EQ(h.voice->sharedItems(), std::vector{link});
         feed->push(voiceEvent(uuidLower(backendID), std::nullopt));
         settle();
         EXPECT_TRUE(h.voice->sharedItems().empty());
         // The ending event still delivers its items before the loop stops. The event behind it
         // would empty the list, so the link staying put and one event left in the queue both show
         // that reading has ended.
         feed->push(voiceEvent(uuidLower(backendID), std::vector{link}, true));
         feed->push(voiceEvent(uuidLower(backendID), std::nullopt));
         settle();
         EXPECT_EQ(h.voice->sharedItems(), std::vector{link});
         EXPECT_EQ(feed->queued.size(), 1u); // not read after the end
         // Five seconds is longer than the one-second wait before a broken stream is opened again,
         // so a regular end must not lead to a new request.
         h.clock.advance(5s);
         EXPECT_EQ(h.client.eventRequests.size(), 1u);
     }},
    {"a broken voice stream is opened again a second later; items stay after the call",
     [](Harness& h) {
         h.goLive();
         // The event is queued ahead of the failure and must still be applied.
         h.client.feeds[0]->push(voiceEvent(uuidLower(backendID), std::vector{link}));
         h.client.feeds[0]->fail();
         settle();
         EXPECT_EQ(h.voice->sharedItems(), std::vector{link});
         EXPECT_EQ(h.client.eventRequests.size(), 1u);
         h.clock.advance(1s);
         settle();
         EXPECT_EQ(h.client.eventRequests.size(), 2u);
         h.end();
         EXPECT_EQ(h.voice->sharedItems(), std::vector{link});
         // Ending the call also ends the reopening, so the count stays at two. The items remain
         // readable until the next start clears them.
         h.clock.advance(5s);
         EXPECT_EQ(h.client.eventRequests.size(), 2u);
         h.start();
         EXPECT_TRUE(h.voice->sharedItems().empty());
     }},
    {"the start token serves every request of the call",
     [](Harness& h) {
         h.start(QStringLiteral("first-token"));
         h.grant();
         h.offer();
         h.answerSession();
         h.apply();
         // The call stops short of the start event, yet its event stream is already open, so that
         // request can be checked as well. Ending it adds the close and the upload.
         h.end();
         EXPECT_EQ(h.client.sessions[0].token, "first-token");
         EXPECT_EQ(h.client.eventRequests[0].token, "first-token");
         EXPECT_EQ(h.client.closes[0].token, "first-token");
         EXPECT_EQ(h.client.uploads.back().token, "first-token");
     }},
};

TEST(ConversationLiveVoice, Scenarios)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A new harness per row keeps calls, closes and clock time from leaking into the next. A
        // failed ASSERT inside a row returns from that row's function alone, so the remaining rows
        // still run.
        Harness h;
        scenario.run(h);
    }
}

TEST(ConversationLiveVoice, BackgroundLogsTheState)
{
    // Declared before the capture that writes to it by reference. The prefix filter keeps log
    // lines from elsewhere out of the exact comparison below.
    QStringList lines;
    const LogCapture capture([&lines](const QString& line) {
        if (line.startsWith(QStringLiteral("[LiveVoice]")))
            lines.append(line);
    });
    Harness h;
    h.voice->handleBackground();
    EXPECT_EQ(lines, QStringList{QStringLiteral("[LiveVoice] background state=idle")});
}

TEST(ConversationLiveVoice, SharedIsOneIdleInstance)
{
    EXPECT_EQ(&ConversationLiveVoice::shared(), &ConversationLiveVoice::shared());
    // The shared instance lasts for the whole process, so this holds as long as no other test
    // starts a call on it. The tests here use controllers of their own.
    EXPECT_EQ(ConversationLiveVoice::shared().state(), State::idle);
}

} // namespace
} // namespace tessary::test
