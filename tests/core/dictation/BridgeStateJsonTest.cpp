/*
 * Checks how a BridgeState is written as JSON and read back, by comparing states built in C++ with
 * fixture documents. The golden test compares in both directions, so fullState and
 * minimalSessionState have to match their fixture files value for value. For damaged input,
 * fullWith reads the full fixture afresh, swaps the one value a path leads to and returns new
 * bytes, and readFailure turns the reader's DecodeError into an optional text. A table row
 * therefore needs only a path and a value. The last test uses no document: it checks raw values
 * and what the record constructors fill in.
 */
#include "TessaryCore/dictation/BridgeState.h"
#include "TessaryCore/dictation/RawValue.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace tessary;
using namespace tessary::test;

namespace {

// Used twice in fullState, as the session's own style and as the first custom style, so a change
// here has to be made in both places of the fixture.
const DictationStyle pirate(QStringLiteral("88888888-9999-4AAA-8BBB-CCCCCCCCCCCC"), QStringLiteral("Pirate"),
                            QStringLiteral("Write like a pirate."));

// The state of bridge-state-full.json: every field at every level holds a value.
BridgeState fullState()
{
    BridgeState state;
    KeyboardPractice practice;
    practice.id = practiceID;
    practice.accountID = accountA;
    // Times are seconds from the start of 2001. As 788918400 is 2026-01-01 00:00:00 UTC, this one
    // lies 9.5 seconds before that midnight.
    practice.requestedAt = at(788918390.5);
    practice.keyboardID = keyboardK;
    practice.documentID = documentD;
    practice.acknowledgedAt = at(788918391.25);
    state.practice = practice;

    // The first observation sets the optional fields too, down to the nested handoff. The second
    // sets only a few, so the list also shows that entries of different fullness can stand side by
    // side.
    RoradedObservation first;
    first.id = QUuid(QStringLiteral("55555555-6666-4777-8888-999999999999"));
    first.timestamp = at(788918395.125);
    first.event = RoradedEvent::activation;
    first.outcome = RoradedOutcome::autoStarted;
    first.accountID = accountA;
    first.source = Source::keyboard;
    first.dictationID = sessionID;
    first.activationID = activationID;
    first.transport = RoradedTransport::httpUpload;
    first.attemptID = attemptID;
    first.reason = RoradedReason::staleHeartbeat;
    first.automatic = true;
    first.warm = false;
    first.durationMS = 1500;
    HandoffDiagnostics handoff;
    handoff.phase = Phase::activated;
    handoff.visible = true;
    handoff.keyboardMatches = true;
    handoff.documentMatches = false;
    handoff.elapsedMS = 2500;
    handoff.heartbeatAgeMS = 3000;
    first.handoff = handoff;

    RoradedObservation second;
    second.id = QUuid(QStringLiteral("66666666-7777-4888-8999-AAAAAAAAAAAA"));
    second.timestamp = at(788918396);
    second.event = RoradedEvent::insertion;
    second.outcome = RoradedOutcome::skipped;
    second.accountID = accountA;
    second.source = Source::app;
    state.observations = std::vector{first, second};

    state.accountID = accountA;

    DictationSession session;
    session.id = sessionID;
    session.accountID = accountA;
    session.source = Source::keyboard;
    session.keyboardID = keyboardK;
    session.documentID = documentD;
    session.activatedAt = at(788918400.5);
    session.insertionDocumentID = insertionD2;
    session.keyboardVisible = false;
    session.requiresExplicitInsertion = true;
    session.finishedAt = at(788918410.25);
    session.transport = RoradedTransport::websocket;
    session.activationID = activationID;
    session.practiceID = practiceID;
    session.activationOnly = true;
    session.style = pirate;
    session.createdAt = at(788918400);
    session.updatedAt = at(788918410.25);
    session.phase = Phase::completed;
    session.text = QStringLiteral("Hello there");
    session.failure = QStringLiteral("interrupted");
    session.failureReason = RoradedReason::connection;
    session.level = 0.1f;
    state.session = session;

    // This fraction has no exact binary form. The golden comparison still uses plain equality, so
    // reading the fixture has to give the very double that this literal gives.
    state.heartbeat = at(788918401.123456);
    state.idleDeadline = at(788918700.75);
    state.stopRequested = true;
    state.defaultStyle = DictationStyle::polished();
    // The second style has an empty name and empty instructions. Empty text is a valid value here,
    // whereas a missing name or null instructions makes the document unreadable, as the table of
    // invalid values shows.
    state.customStyles = std::vector{
        pirate, DictationStyle(QStringLiteral("99999999-AAAA-4BBB-8CCC-DDDDDDDDDDDD"), QString(), QString())};
    return state;
}

// The state of bridge-state-minimal-session.json: a new app session made with
// activationOnly false at the reference instant, and an empty list of custom styles.
BridgeState minimalSessionState()
{
    BridgeState state;
    state.accountID = accountA;
    // Passing false leaves activationOnly unset instead of storing false, so this state and one
    // with an explicit false are different.
    state.session =
        DictationSession(sessionID, accountA, Source::app, std::nullopt, std::nullopt, false, std::nullopt, at(0));
    // An empty list is not the same as no list: this state holds a list without entries, while a
    // default BridgeState holds none and is written without the key.
    state.customStyles = std::vector<DictationStyle>{};
    return state;
}

// Comparing parsed objects ignores key order and white space, which may differ between a fixture
// and the written bytes. Bytes that don't hold a JSON object come back as an empty object.
QJsonObject parsed(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// The document with one value replaced (or removed, for an undefined value). A path is a
// chain of keys and array indexes separated by dots: "observations.0.handoff.elapsedMS".
QJsonValue changed(const QJsonValue& value, QStringList path, const QJsonValue& replacement)
{
    // The end of the recursion: the replacement stands in for whatever was here. An undefined one
    // goes back to the caller, which takes it as an order to remove the key.
    if (path.isEmpty())
        return replacement;
    // Each call takes one step off its own copy of the path. For
    // "observations.0.handoff.elapsedMS" the calls go object, array, object, object, and the fifth
    // finds the path empty and returns the replacement.
    const QString step = path.takeFirst();
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        const int index = step.toInt();
        // The index has to exist already, as nothing here extends an array. An object key need not
        // exist, which is how the "future" keys get in.
        array[index] = changed(array[index], path, replacement);
        return array;
    }
    QJsonObject object = value.toObject();
    const QJsonValue next = changed(object.value(step), path, replacement);
    // Only the innermost key is removed. One level further up, next is the rebuilt object, which
    // is never undefined, so it is inserted as usual.
    if (next.isUndefined())
        object.remove(step);
    else
        object.insert(step, next);
    return object;
}

// The fixture is read again on each call, so changes never add up: every result differs from the
// good document in one place.
QByteArray fullWith(const char* path, const QJsonValue& replacement)
{
    const QJsonValue root = parsed(readDictationFixture("bridge-state-full.json"));
    return QJsonDocument(changed(root, QString::fromLatin1(path).split(u'.'), replacement).toObject()).toJson();
}

// No value means that the document was read, so EXPECT_FALSE on the result expects success. Only
// DecodeError is caught; another kind of exception would escape and fail the test.
std::optional<QString> readFailure(const QByteArray& bytes)
{
    try {
        json::decode<BridgeState>(bytes);
        return std::nullopt;
    } catch (const json::DecodeError& e) {
        return e.describe();
    }
}

// Marks a key to be removed. QJsonValue::Null is a different case: it keeps the key and writes
// null as its value.
const QJsonValue missing{QJsonValue::Undefined};

} // namespace

TEST(BridgeStateJson, GoldenDocumentsReadAndWrite)
{
    struct Case {
        const char* fixture;
        BridgeState state;
    };
    const Case cases[] = {
        {"bridge-state-empty.json", BridgeState{}},
        {"bridge-state-full.json", fullState()},
        {"bridge-state-minimal-session.json", minimalSessionState()},
    };
    for (const Case& c : cases) {
        const QByteArray golden = readDictationFixture(c.fixture);
        EXPECT_EQ(json::decode<BridgeState>(golden), c.state) << c.fixture;
        // The result may be empty, as it is for numbers JSON can't hold, so it is asserted before
        // the lines below dereference it.
        const auto written = writeBridgeState(c.state);
        ASSERT_TRUE(written) << c.fixture;
        EXPECT_EQ(parsed(*written), parsed(golden)) << c.fixture << "\n" << written->toStdString();
        EXPECT_EQ(json::decode<BridgeState>(*written), c.state) << c.fixture;
    }
}

TEST(BridgeStateJson, TolerantReading)
{
    // Lower-case identifiers, nulls for optional keys and unknown keys read as the minimal
    // state, which is written back with upper-case identifiers and without the nulls.
    const BridgeState state = json::decode<BridgeState>(readDictationFixture("bridge-state-tolerant.json"));
    EXPECT_EQ(state, minimalSessionState());
    EXPECT_EQ(parsed(*writeBridgeState(state)), parsed(readDictationFixture("bridge-state-minimal-session.json")));

    // Unknown keys are ignored at every level of the full document.
    for (const char* path : {"future", "practice.future", "observations.0.future", "observations.0.handoff.future",
                             "session.future", "session.style.future", "customStyles.0.future"}) {
        // The added value is an array of mixed types, so the test also shows that the value of an
        // unknown key is not checked. Equality with fullState shows that its neighbours are still
        // read.
        EXPECT_EQ(json::decode<BridgeState>(fullWith(path, QJsonArray{1, "x"})), fullState()) << path;
    }
    // Optional keys may be null or missing at every level.
    for (const char* path :
         {"practice.acknowledgedAt", "observations.0.handoff.heartbeatAgeMS", "observations.0.durationMS",
          "session.text", "session.failureReason", "session.style", "heartbeat", "defaultStyle"}) {
        // These two lines only ask that the document can be read. What a null turns into is
        // checked below for session.text.
        EXPECT_FALSE(readFailure(fullWith(path, QJsonValue::Null))) << path;
        EXPECT_FALSE(readFailure(fullWith(path, missing))) << path;
    }
    BridgeState withoutText = fullState();
    // A null text has to read as an unset optional. An empty string would be a different state and
    // fail the comparison.
    withoutText.session->text.reset();
    EXPECT_EQ(json::decode<BridgeState>(fullWith("session.text", QJsonValue::Null)), withoutText);
}

TEST(BridgeStateJson, OneInvalidValueMakesTheWholeDocumentUnreadable)
{
    struct Case {
        const char* path;
        QJsonValue value;
    };
    // Most rows are near misses. Enum texts have to match exactly, including case, and need not
    // equal the C++ names: "activation" and "httpUpload" are refused although enumerators have
    // those names. Types are not converted, so 0 is no boolean and "1500" no number. A UUID in
    // braces or without hyphens is refused, 1.5 is no whole number of milliseconds, and 1e300 is
    // beyond the range of a float.
    const Case cases[] = {
        {"stopRequested", missing},
        {"stopRequested", QJsonValue::Null},
        {"stopRequested", "false"},
        {"stopRequested", 0},
        {"accountID", "not-a-uuid"},
        {"accountID", "{6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7}"},
        {"heartbeat", "2026-01-01T00:00:00Z"},
        {"idleDeadline", true},
        {"defaultStyle", "custom"},
        {"defaultStyle", "Polished"},
        {"customStyles", QJsonObject{}},
        {"customStyles.1.name", missing},
        {"customStyles.1.instructions", QJsonValue::Null},
        {"observations", "none"},
        {"observations.0.outcome", "auto_started"},
        {"observations.0.event", "activation"},
        {"observations.0.transport", "httpUpload"},
        {"observations.0.reason", "AccountChanged"},
        {"observations.0.durationMS", 1.5},
        {"observations.0.durationMS", "1500"},
        {"observations.0.handoff.elapsedMS", missing},
        {"observations.0.handoff.phase", "Activated"},
        {"observations.0.handoff.visible", 1},
        {"observations.1.id", missing},
        {"observations.1.timestamp", missing},
        {"observations.1.source", "watch"},
        {"practice.id", missing},
        {"practice.accountID", "6F1C2B7A3D4E4F508A6192B3C4D5E6F7"},
        {"practice.requestedAt", QJsonValue::Null},
        {"practice.acknowledgedAt", "soon"},
        {"session.phase", QJsonValue::Null},
        {"session.phase", "Completed"},
        {"session.phase", "done"},
        {"session.source", "watch"},
        {"session.source", "Keyboard"},
        {"session.level", missing},
        {"session.level", "0.5"},
        {"session.level", 1e300},
        {"session.createdAt", missing},
        {"session.updatedAt", "788918410.25"},
        {"session.keyboardID", 12},
        {"session.activationOnly", "true"},
        {"session.style", "custom"},
        {"session.style.id", missing},
        {"session.failureReason", "offline"},
        {"session.text", 5},
        {"session", QJsonArray{}},
    };
    for (const Case& c : cases) {
        const auto failure = readFailure(fullWith(c.path, c.value));
        EXPECT_TRUE(failure) << c.path;
    }
    // An empty object fails because stopRequested is required. The next two fail earlier: the root
    // is an array, or the text breaks off before its closing brace.
    EXPECT_TRUE(readFailure("{}"));
    EXPECT_TRUE(readFailure("[]"));
    EXPECT_TRUE(readFailure("{\"stopRequested\": false"));
    // The reported path leads to the bad value.
    EXPECT_EQ(readFailure(fullWith("observations.0.handoff.phase", "Activated")).value_or(QString()),
              R"(observations[0].handoff.phase: unknown value "Activated")");
}

TEST(BridgeStateJson, ValueEncodings)
{
    // Times are seconds since 2001-01-01 00:00:00 UTC, kept exactly.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(ReferenceTime::fromDateTime(reference), at(0));
    EXPECT_EQ(at(0).toDateTime(), reference);
    // From 2001 to 2026 there are 25 years with 6 leap days, so 9131 days. Times 86400 that is
    // 788918400 seconds, and the 250 milliseconds add 0.25.
    EXPECT_EQ(ReferenceTime::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 250), QTimeZone::utc())),
              at(788918400.25));
    EXPECT_EQ(at(-1.5).toDateTime(), reference.addMSecs(-1500));
    // Values that no date can express, here one far too large and one that is no number, have to
    // give an invalid QDateTime and not some arbitrary date.
    EXPECT_FALSE(at(1e300).toDateTime().isValid());
    EXPECT_FALSE(at(std::numeric_limits<double>::quiet_NaN()).toDateTime().isValid());

    BridgeState state;
    // The values are picked to strain the number text: zero, a negative time (the start of 1970),
    // more digits than a double holds, a tiny value, and a large one whose fraction spans only
    // about two steps between neighbouring doubles.
    for (const double seconds : {0.0, -978307200.0, 788918401.123456789, 1e-7, 4102444800.000001}) {
        state.heartbeat = at(seconds);
        const auto written = writeBridgeState(state);
        ASSERT_TRUE(written);
        EXPECT_EQ(parsed(*written).value("heartbeat").toDouble(), seconds);
        EXPECT_EQ(json::decode<BridgeState>(*written).heartbeat, at(seconds));
    }

    // A session's float level reads back as the same float.
    DictationSession session(sessionID, accountA, Source::keyboard, keyboardK, documentD, true, std::nullopt, at(1));
    // The list goes from the smallest positive float, to which 1e-45f rounds, up to 3.4e38f, close
    // to the largest. The comparison is exact, so the written text must carry enough digits for
    // each.
    for (const float level : {0.0f, 0.1f, 1.0f / 3.0f, 1.0f, 3.4e38f, 1e-45f}) {
        session.level = level;
        state.session = session;
        const auto back = json::decode<BridgeState>(*writeBridgeState(state));
        EXPECT_EQ(back.session->level, level);
    }
    // Widened to a double, 0.1f is 0.10000000149011612. The text has to be the short 0.1 instead,
    // and the comma in the searched text makes sure that no more digits follow.
    session.level = 0.1f;
    state.session = session;
    EXPECT_TRUE(writeBridgeState(state)->contains("\"level\":0.1,"));

    // Identifiers are written in upper case; absent values are left out, never null.
    state = BridgeState{};
    // QUuid doesn't remember the case of the text it was made from, so the upper case expected
    // below has to come from the writer.
    state.accountID = QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // The whole object is compared, which also shows that stopRequested is written when it is
    // false. It has to be, since a document without it can't be read.
    EXPECT_EQ(parsed(*writeBridgeState(state)),
              (QJsonObject{{"accountID", "0F8FAD5B-D9CB-469F-A165-70867728950E"}, {"stopRequested", false}}));
    EXPECT_FALSE(writeBridgeState(state)->contains("null"));
}

// JSON has no form for NaN or infinity, so the write gives no bytes at all instead of a document
// with a value changed or left out.
TEST(BridgeStateJson, NonFiniteNumbersAreNotWritten)
{
    BridgeState state;
    state.session =
        DictationSession(sessionID, accountA, Source::app, std::nullopt, std::nullopt, false, std::nullopt, at(10));
    for (const float level : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        state.session->level = level;
        EXPECT_FALSE(writeBridgeState(state));
    }
    // Back to a finite level first, with a successful write as proof, so that the failure below
    // can only come from idleDeadline.
    state.session->level = 0.5f;
    EXPECT_TRUE(writeBridgeState(state));
    state.idleDeadline = at(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(writeBridgeState(state));
}

TEST(BridgeRecords, PhaseSourceAndInitialisers)
{
    // A phase is busy while work is still to come. The four phases that end a dictation are not,
    // and retryRequested is busy again because it asks for another run.
    const std::pair<Phase, bool> phases[] = {
        {Phase::requested, true},       {Phase::activated, true},  {Phase::recording, true},
        {Phase::finishRequested, true}, {Phase::processing, true}, {Phase::completed, false},
        {Phase::failed, false},         {Phase::cancelled, false}, {Phase::inserted, false},
        {Phase::retryRequested, true},
    };
    for (const auto& [phase, busy] : phases) {
        EXPECT_EQ(isBusy(phase), busy) << rawValue(phase).toStdString();
        EXPECT_EQ(fromRawValue<Phase>(rawValue(phase)), phase);
    }
    EXPECT_EQ(rawValue(Phase::finishRequested), "finishRequested");
    EXPECT_FALSE(fromRawValue<Phase>(u"Requested"));
    EXPECT_FALSE(fromRawValue<Phase>(u"finish_requested"));
    EXPECT_EQ(fromRawValue<Source>(u"keyboard"), Source::keyboard);
    EXPECT_FALSE(fromRawValue<Source>(u"App"));

    // The one time passed in becomes both createdAt and updatedAt. The session starts as requested
    // with level 0, and a true activationOnly is kept as true.
    const DictationSession session(sessionID, accountA, Source::keyboard, keyboardK, std::nullopt, true,
                                   DictationStyle::casual(), at(42.5));
    EXPECT_EQ(session.createdAt, at(42.5));
    EXPECT_EQ(session.updatedAt, at(42.5));
    EXPECT_EQ(session.phase, Phase::requested);
    EXPECT_EQ(session.level, 0.0f);
    EXPECT_EQ(session.activationOnly, true);
    EXPECT_EQ(session.keyboardID, keyboardK);
    EXPECT_FALSE(session.documentID || session.activatedAt || session.text || session.transport);
    EXPECT_EQ(DictationSession(sessionID, accountA, Source::app, std::nullopt, std::nullopt, false, std::nullopt, at(0))
                  .activationOnly,
              std::nullopt);

    const KeyboardPractice practice(accountA, at(7));
    EXPECT_FALSE(practice.id.isNull());
    // The same account and time still give a new identifier, so two practices made alike can be
    // told apart.
    EXPECT_NE(practice.id, KeyboardPractice(accountA, at(7)).id);
    EXPECT_EQ(practice.accountID, accountA);
    EXPECT_EQ(practice.requestedAt, at(7));
    EXPECT_FALSE(practice.keyboardID || practice.documentID || practice.acknowledgedAt);
}
