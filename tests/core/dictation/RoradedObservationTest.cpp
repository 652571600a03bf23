#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/dictation/BridgeState.h"
#include "TessaryCore/dictation/RawValue.h"
#include "tests/core/conversation/ConversationFixtures.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;
using Properties = std::map<QString, QString>;

namespace {

constexpr double t0 = 700'000'000;

DictationSession keyboardSession()
{
    return DictationSession(sessionID, accountA, Source::keyboard, keyboardK, documentD, true, std::nullopt, at(t0));
}

} // namespace

TEST(RoradedEnums, RawValues)
{
    EXPECT_EQ(rawValue(RoradedEvent::activation), "roraded_activation");
    EXPECT_EQ(rawValue(RoradedEvent::transport), "roraded_transport");
    EXPECT_EQ(rawValue(RoradedOutcome::autoStarted), "autoStarted");
    EXPECT_EQ(rawValue(RoradedReason::destinationUnknown), "destinationUnknown");
    EXPECT_EQ(rawValue(RoradedReason::cancelled), "cancelled");
    EXPECT_EQ(rawValue(RoradedTransport::httpUpload), "http_upload");
    EXPECT_EQ(rawValue(RoradedTransport::httpRecovery), "http_recovery");
    EXPECT_EQ(json::EnumStrings<RoradedReason>::values.size(), 24u);
    EXPECT_EQ(json::EnumStrings<RoradedOutcome>::values.size(), 11u);
    for (const char* bad : {"auto_started", "AutoStarted", "activation"})
        EXPECT_FALSE(fromRawValue<RoradedOutcome>(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(fromRawValue<RoradedEvent>(u"activation"));
    EXPECT_FALSE(fromRawValue<RoradedTransport>(u"httpUpload"));
    EXPECT_EQ(fromRawValue<RoradedReason>(u"rateLimited"), RoradedReason::rateLimited);
}

TEST(RoradedObservation, Initialiser)
{
    DictationSession session = keyboardSession();
    session.activationID = activationID;
    session.transport = RoradedTransport::httpUpload;

    const RoradedObservation plain(RoradedEvent::dictation, RoradedOutcome::succeeded, session, at(t0 + 3));
    EXPECT_FALSE(plain.id.isNull());
    EXPECT_EQ(plain.timestamp, at(t0 + 3));
    EXPECT_EQ(plain.event, RoradedEvent::dictation);
    EXPECT_EQ(plain.outcome, RoradedOutcome::succeeded);
    EXPECT_EQ(plain.accountID, accountA);
    EXPECT_EQ(plain.source, Source::keyboard);
    EXPECT_EQ(plain.dictationID, sessionID);
    EXPECT_EQ(plain.activationID, activationID);
    EXPECT_EQ(plain.transport, RoradedTransport::httpUpload); // the session's
    EXPECT_FALSE(plain.attemptID || plain.reason || plain.automatic || plain.warm || plain.durationMS || plain.handoff);
    EXPECT_NE(plain.id, RoradedObservation(RoradedEvent::dictation, RoradedOutcome::succeeded, session, at(t0)).id);

    const RoradedObservation full(RoradedEvent::transport, RoradedOutcome::failed, session, at(t0),
                                  {.reason = RoradedReason::connection,
                                   .warm = true,
                                   .durationMS = 1234,
                                   .automatic = false,
                                   .transport = RoradedTransport::websocket,
                                   .attemptID = attemptID});
    EXPECT_EQ(full.transport, RoradedTransport::websocket); // the given one wins
    EXPECT_EQ(full.reason, RoradedReason::connection);
    EXPECT_EQ(full.warm, true);
    EXPECT_EQ(full.automatic, false);
    EXPECT_EQ(full.durationMS, 1234);
    EXPECT_EQ(full.attemptID, attemptID);

    struct Case {
        qint64 given;
        qint64 recorded;
    };
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{86'400'000, 86'400'000}, Case{90'000'000, 86'400'000},
                         Case{std::numeric_limits<qint64>::min(), 0}}) {
        const RoradedObservation o(RoradedEvent::dictation, RoradedOutcome::succeeded, session, at(t0),
                                   {.durationMS = c.given});
        EXPECT_EQ(o.durationMS, c.recorded) << c.given;
    }
}

TEST(RoradedObservation, Properties)
{
    DictationSession app(sessionID, accountA, Source::app, std::nullopt, std::nullopt, false, std::nullopt, at(t0));
    const RoradedObservation minimal(RoradedEvent::insertion, RoradedOutcome::skipped, app, at(t0));
    EXPECT_EQ(minimal.properties(),
              (Properties{{"source", "app"}, {"outcome", "skipped"}, {"dictation_id", uuidLower(sessionID)}}));

    DictationSession session = keyboardSession();
    session.activationID = activationID;
    RoradedObservation full(RoradedEvent::activation, RoradedOutcome::autoStarted, session, at(t0),
                            {.reason = RoradedReason::staleHeartbeat,
                             .warm = false,
                             .durationMS = 10,
                             .automatic = true,
                             .transport = RoradedTransport::httpRecovery,
                             .attemptID = attemptID});
    const Properties expected{{"source", "keyboard"},
                              {"outcome", "autoStarted"},
                              {"transport", "http_recovery"},
                              {"attempt_id", uuidLower(attemptID)},
                              {"dictation_id", uuidLower(sessionID)},
                              {"activation_id", uuidLower(activationID)},
                              {"reason", "staleHeartbeat"},
                              {"warm", "false"}};
    EXPECT_EQ(full.properties(), expected);
    EXPECT_EQ(full.properties().at("attempt_id"), "77777777-8888-4999-8aaa-bbbbbbbbbbbb");

    // A hand-off diagnosis adds its keys, and wins on a shared one.
    HandoffDiagnostics handoff;
    handoff.phase = Phase::failed;
    handoff.visible = true;
    handoff.elapsedMS = 1500;
    full.handoff = handoff;
    Properties merged = expected;
    merged.insert({{"phase", "failed"},
                   {"keyboard_visible", "true"},
                   {"keyboard_matches", "false"},
                   {"document_matches", "false"},
                   {"elapsed_ms", "1500"}});
    EXPECT_EQ(full.properties(), merged);
}

TEST(HandoffDiagnostics, Diagnosis)
{
    DictationSession session = keyboardSession(); // created at t0
    BridgeState state;
    const ReferenceTime now = at(t0 + 1.5);

    HandoffDiagnostics d(session, state, keyboardK, documentD, true, now);
    EXPECT_EQ(d.phase, Phase::requested);
    EXPECT_TRUE(d.visible);
    EXPECT_TRUE(d.keyboardMatches);
    EXPECT_TRUE(d.documentMatches);
    EXPECT_EQ(d.elapsedMS, 1500);
    EXPECT_FALSE(d.heartbeatAgeMS);
    EXPECT_EQ(d.properties(), (Properties{{"phase", "requested"},
                                          {"keyboard_visible", "true"},
                                          {"keyboard_matches", "true"},
                                          {"document_matches", "true"},
                                          {"elapsed_ms", "1500"}}));

    EXPECT_FALSE(HandoffDiagnostics(session, state, QUuid::createUuid(), documentD, false, now).keyboardMatches);
    session.insertionDocumentID = insertionD2; // the target now, not documentID
    EXPECT_FALSE(HandoffDiagnostics(session, state, keyboardK, documentD, true, now).documentMatches);
    EXPECT_TRUE(HandoffDiagnostics(session, state, keyboardK, insertionD2, true, now).documentMatches);
    DictationSession bare(sessionID, accountA, Source::keyboard, std::nullopt, std::nullopt, false, std::nullopt,
                          at(t0));
    const HandoffDiagnostics none(bare, state, keyboardK, documentD, true, now);
    EXPECT_FALSE(none.keyboardMatches);
    EXPECT_FALSE(none.documentMatches);

    // Elapsed time from the latest milestone: finished, else activated, else created.
    struct Case {
        std::optional<double> activated;
        std::optional<double> finished;
        qint64 elapsedMS;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1500},
        {0.75, std::nullopt, 750},
        {0.75, 1.25, 250},
        {std::nullopt, 1.0 - 2 * 86'400, 86'400'000},
        {std::nullopt, 1.5 - 86'400, 86'400'000},
        {std::nullopt, 1.5 - 86'400.001, 86'400'000},
        {std::nullopt, 1.5 - 86'399.9995, 86'399'999},
        {std::nullopt, 5, 0},
        {std::nullopt, 1.4995, 0},
    };
    for (const Case& c : cases) {
        DictationSession s = keyboardSession();
        if (c.activated)
            s.activatedAt = at(t0 + *c.activated);
        if (c.finished)
            s.finishedAt = at(t0 + *c.finished);
        EXPECT_EQ(HandoffDiagnostics(s, state, keyboardK, documentD, true, now).elapsedMS, c.elapsedMS)
            << c.activated.value_or(-1) << " " << c.finished.value_or(-1);
    }

    state.heartbeat = at(t0 + 1.25);
    const HandoffDiagnostics beat(session, state, keyboardK, documentD, true, now);
    EXPECT_EQ(beat.heartbeatAgeMS, 250);
    EXPECT_EQ(beat.properties().at("heartbeat_age_ms"), "250");
    state.heartbeat = at(t0 + 9);
    EXPECT_EQ(HandoffDiagnostics(session, state, keyboardK, documentD, true, now).heartbeatAgeMS, 0);
}

TEST(RoradedObservation, Json)
{
    DictationSession session = keyboardSession();
    RoradedObservation minimal(RoradedEvent::dictation, RoradedOutcome::started, session, at(t0 + 0.5));
    const QJsonObject written = json::encode(minimal).toObject();
    EXPECT_EQ(written.keys(),
              (QStringList{"accountID", "dictationID", "event", "id", "outcome", "source", "timestamp"}));
    EXPECT_EQ(written.value("accountID").toString(), "6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7");
    EXPECT_EQ(written.value("timestamp").toDouble(), t0 + 0.5);
    EXPECT_EQ(written.value("event").toString(), "roraded_dictation");
    EXPECT_TRUE(roundTrips(minimal));

    RoradedObservation full(RoradedEvent::transport, RoradedOutcome::fallback, session, at(t0),
                            {.reason = RoradedReason::noSpeech,
                             .warm = true,
                             .durationMS = 5,
                             .automatic = false,
                             .transport = RoradedTransport::httpUpload,
                             .attemptID = attemptID});
    full.handoff = HandoffDiagnostics(session, BridgeState{.heartbeat = at(t0)}, keyboardK, documentD, true, at(t0));
    EXPECT_TRUE(roundTrips(full));
    EXPECT_EQ(json::encode(full).toObject().value("durationMS"), QJsonValue(5));

    const char* base = R"({"id":"55555555-6666-4777-8888-999999999999","timestamp":1.5,"event":"roraded_dictation",)"
                       R"("accountID":"6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7","source":"app",)";
    const auto withOutcome = [&](const char* rest) { return QByteArray(base) + rest; };
    EXPECT_EQ(json::decode<RoradedObservation>(withOutcome(R"("outcome":"autoStarted"})")).outcome,
              RoradedOutcome::autoStarted);
    EXPECT_THROW(json::decode<RoradedObservation>(withOutcome(R"("outcome":"auto_started"})")), json::DecodeError);
    EXPECT_THROW(json::decode<RoradedObservation>(QByteArray(base) + R"("event2":1})"), json::DecodeError);
    // Reading does not clamp a duration.
    EXPECT_EQ(json::decode<RoradedObservation>(withOutcome(R"("outcome":"ready","durationMS":-7})")).durationMS, -7);
}
