/*
 * Tests the dictation wire format in memory and then the channel built on it over a real local
 * socket. The message tests pass maps through encode() and decode(), and the reader test feeds
 * bytes to append() and takes frames out with next(). The channel tests put a DictationChannel on
 * the accepted end of a connection, with a second channel, a plain socket or a raw byte writer
 * opposite. What depends on the other end is waited for with waitUntil(), and checks that nothing
 * more happens first give the event loop a turn.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/dictation/DictationChannel.h"
#include "tests/support/UnixSocket.h"
#include "tests/support/Wait.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

TEST(DictationMessageTest, RoundTripsEveryField)
{
    // A field left at its default could be dropped by encode() or decode() without the comparison
    // noticing, so a field added to the message should be given a value here as well.
    DictationMessage m;
    m.operation = DictationMessage::Operation::telemetry;
    m.id = QStringLiteral("id");
    m.browser = DesktopBrowserRequestWire{QUrl(QStringLiteral("https://app.tessary.app/browser/x?embedded=1")),
                                          QStringLiteral("api.tessary.app"), QStringLiteral("t")}
                    .toJson();
    m.audio = QByteArray("AAC");
    m.text = QStringLiteral("text");
    m.error = QStringLiteral("error");
    m.allowed = m.launchAtLogin = m.setupComplete = true;
    m.metric = DictationMetric::permissionStateChanged;
    m.elapsedMS = 12.5;
    m.permissions = DictationPermissionSnapshot{DictationPermissionSnapshot::Microphone::notRequested, true,
                                                DictationPermissionSnapshot::Shortcut::needsAccessibility,
                                                DictationPermissionSnapshot::Trigger::controlOption};
    EXPECT_EQ(DictationMessage::decode(m.encode()), m);
    // The round trip would still pass if encode() and decode() changed a spelling together. These
    // checks pin the text on the wire, which is not uniform: the microphone state and the metric
    // use underscores, while the trigger is in camel case.
    const QCborMap wire = m.encode();
    EXPECT_EQ(wire.value(QLatin1String("microphone_state")).toString(), u"not_requested");
    EXPECT_EQ(wire.value(QLatin1String("shortcut_trigger")).toString(), u"controlOption");
    EXPECT_EQ(wire.value(QLatin1String("metric")).toString(), u"permission_state_changed");
}

TEST(DictationMessageTest, HostileMapsAreRefusedOrTamed)
{
    // Starts from the encoding of a default message and sets one key, replacing the value if the
    // key is already there. A refusal can then be put down to that key alone.
    const auto with = [](const char* key, const QCborValue& value) {
        QCborMap map = DictationMessage{}.encode();
        map.insert(QLatin1String(key), value);
        return map;
    };
    // An operation that is unknown or absent refuses the whole message, since there is nothing to
    // fall back on.
    EXPECT_FALSE(DictationMessage::decode(with("operation", QStringLiteral("launchMissiles"))));
    QCborMap noOperation = DictationMessage{}.encode();
    noOperation.remove(QLatin1String("operation"));
    EXPECT_FALSE(DictationMessage::decode(noOperation));
    // The limit is inclusive: exactly maxAudioBytes decodes and one byte more is refused.
    EXPECT_FALSE(DictationMessage::decode(with("audio", QByteArray(DictationMessage::maxAudioBytes + 1, 'a'))));
    EXPECT_TRUE(DictationMessage::decode(with("audio", QByteArray(DictationMessage::maxAudioBytes, 'a'))));
    EXPECT_FALSE(DictationMessage::decode(with("browser", QByteArray("{}"))));
    EXPECT_FALSE(DictationMessage::decode(with("allowed", QStringLiteral("yes"))));
    // An odd duration is tamed instead of refused: NaN and -4.0 become 0, and 1e12 is cut to
    // maxElapsedMS. The message itself must still decode, because the result is dereferenced.
    EXPECT_EQ(DictationMessage::decode(with("elapsed_ms", std::numeric_limits<double>::quiet_NaN()))->elapsedMS, 0);
    EXPECT_EQ(DictationMessage::decode(with("elapsed_ms", 1e12))->elapsedMS, DictationMessage::maxElapsedMS);
    EXPECT_EQ(DictationMessage::decode(with("elapsed_ms", -4.0))->elapsedMS, 0);
    // Unlike an unknown operation, an unknown metric is only dropped, and the message around it
    // survives.
    EXPECT_FALSE(DictationMessage::decode(with("metric", QStringLiteral("unknown")))->metric);
    // A snapshot counts only when all four of its keys hold known values.
    QCborMap partial = with("microphone_state", QStringLiteral("allowed"));
    // Together with the microphone state this makes three keys with known values. The snapshot's
    // boolean is still absent, so the message decodes but carries no permissions.
    partial.insert(QLatin1String("shortcut_state"), QStringLiteral("ready"));
    partial.insert(QLatin1String("shortcut_trigger"), QStringLiteral("globe"));
    EXPECT_FALSE(DictationMessage::decode(partial)->permissions);
}

TEST(DictationMessageTest, FramesSplitAnywhereAndOversizedLengthsBreakTheStream)
{
    // Two equal frames are fed one byte at a time, so the reader has to cope with a break at every
    // position, inside the length prefix as well as inside the body.
    DictationFrame frame;
    frame.serial = 7;
    frame.replyTo = 3;
    frame.message.operation = DictationMessage::Operation::begin;
    const QByteArray bytes = frame.toBytes() + frame.toBytes();
    DictationFrameReader reader;
    DictationFrame out;
    int frames = 0;
    for (const char c : bytes) {
        reader.append(QByteArray(1, c));
        // Calling next() until it stops returning a frame also shows that a finished frame is
        // handed out once: after its last byte the first call returns it and the second must not.
        while (reader.next(out) == DictationFrameReader::Status::frame) {
            ++frames;
            EXPECT_EQ(out.serial, 7u);
            EXPECT_EQ(out.replyTo, 3u);
        }
    }
    EXPECT_EQ(frames, 2);

    DictationFrameReader hostile;
    // Only the four-byte big-endian length is sent, one above maxBytes. The reader must give up on
    // the length alone and not wait for a body of that size.
    QByteArray huge(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(DictationFrame::maxBytes + 1), huge.data());
    hostile.append(huge);
    EXPECT_EQ(hostile.next(out), DictationFrameReader::Status::broken);
    DictationFrameReader garbage;
    // The prefix announces two bytes and both are there, so the reader cannot ask for more. 0xff
    // is the CBOR break code, which cannot start an item, so the body does not parse.
    garbage.append(QByteArray::fromHex("00000002ffff"));
    EXPECT_EQ(garbage.next(out), DictationFrameReader::Status::broken);
}

// Gives each test its own server on a socket in a temporary directory. Members are destroyed in
// reverse order of declaration, so `owner`, which is handed to the channels, goes before the
// server, and the server before the directory that holds its socket.
class DictationChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Limits the socket to the current user. Qt applies the option when the server starts to
        // listen, so it must be set before listen().
        server.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(server.listen(temp.path() + QStringLiteral("/d.sock")));
    }
    // Both ends in this test program: each expects the other to be `peer`.
    std::pair<DictationChannel*, DictationChannel*> pair(const QString& clientExpects, const QString& serverExpects)
    {
        // nextPendingConnection() returns null while no connection is waiting, so the client has
        // to connect and the wait has to finish before the helper's channel is made.
        auto* socket = new QLocalSocket;
        socket->connectToServer(server.fullServerName());
        EXPECT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
        auto* client = new DictationChannel(socket, clientExpects, &owner);
        auto* helper = new DictationChannel(server.nextPendingConnection(), serverExpects, &owner);
        return {client, helper};
    }

    // A peer of this program that writes what it is told and reads nothing.
    struct RawPeer : UnixSocket {
        // An ASSERT macro cannot be used in a constructor, so a failed connection is recorded as a
        // failure and the test runs on.
        explicit RawPeer(const QString& path) { EXPECT_TRUE(connect(path)); }
        void send(const QByteArray& bytes) const { EXPECT_TRUE(UnixSocket::send(bytes)); }
    };
    // The body does not use its argument. Asking for one makes the caller create the peer first,
    // without which no connection would become pending.
    DictationChannel* helperFor(const RawPeer&)
    {
        EXPECT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
        auto* helper = new DictationChannel(server.nextPendingConnection(), self, &owner);
        // Counts in the fixture's member. Tests that declare a local `disconnects` hide this one
        // and install their own callback.
        helper->disconnected = [this] { ++disconnects; };
        return helper;
    }
    // Builds one complete frame as bytes, so that a test can cut it at any point or join several
    // into one write.
    static QByteArray request(quint64 serial)
    {
        DictationFrame frame;
        frame.serial = serial;
        frame.message.operation = DictationMessage::Operation::connect;
        return frame.toBytes();
    }

    QTemporaryDir temp;
    QLocalServer server;
    QObject owner;
    int disconnects = 0;
    // Both ends of a connection live in this process, so a channel that expects this path accepts
    // its peer, and one that expects another path refuses it.
    const QString self = QCoreApplication::applicationFilePath();
};

TEST_F(DictationChannelTest, RequestsAreAnsweredOnceEvenFromAnotherThread)
{
    auto [app, helper] = pair(self, self);
    int asked = 0;
    helper->receive = [&](const DictationMessage& message, DictationChannel::Reply reply) {
        ++asked;
        EXPECT_EQ(message.operation, DictationMessage::Operation::begin);
        DictationMessage answer;
        answer.allowed = true;
        // The thread is joined before the next line runs, so the order of the two replies is
        // certain: the one with `allowed` set comes first and must win, and the "second" failure
        // must have no effect.
        std::thread([reply, answer] { reply(answer); }).join();
        reply(DictationMessage::failure(QStringLiteral("second")));
    };
    std::vector<DictationMessage> answers;
    DictationMessage begin;
    begin.operation = DictationMessage::Operation::begin;
    app->send(begin, [&](const DictationMessage& answer) { answers.push_back(answer); });
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    // Gives a second answer the chance to arrive before the answers are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].allowed);
    EXPECT_FALSE(answers[0].error);
}

TEST_F(DictationChannelTest, AStrangerAtTheOtherEndGetsNothing)
{
    // The client expects /usr/bin/env but finds this test program, so it must refuse the peer and
    // keep the message to itself. The helper would accept the client, which leaves the client's
    // own check as the one under test.
    auto [app, helper] = pair(QStringLiteral("/usr/bin/env"), self);
    int received = 0;
    helper->receive = [&](const DictationMessage&, DictationChannel::Reply) { ++received; };
    std::optional<DictationMessage> answer;
    int disconnects = 0;
    app->disconnected = [&] { ++disconnects; };
    DictationMessage secret;
    secret.operation = DictationMessage::Operation::openBrowser;
    secret.text = QStringLiteral("token");
    app->send(secret, [&](const DictationMessage& a) { answer = a; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->error, QStringLiteral("Dictation disconnected."));
    // A refused peer is reported with code 3. The tests below that end a connection over a bad
    // frame, a missed deadline or unread answers expect 0, so callers can tell the cases apart.
    EXPECT_EQ(app->failureCode(), 3);
    EXPECT_GE(disconnects, 1);
    // Handles pending events for at most 50 ms, so a message that had been sent after all would be
    // counted.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, 0);
}

// Once a channel is closed, by its owner or by the other end, a request is answered before send()
// returns and nothing reaches the other end.
TEST_F(DictationChannelTest, SendOnAClosedChannelAnswersDisconnectedAtOnce)
{
    for (const bool peerCloses : {false, true}) {
        SCOPED_TRACE(peerCloses ? "closed by the other end" : "closed here");
        auto [app, helper] = pair(self, self);
        int received = 0;
        helper->receive = [&](const DictationMessage&, DictationChannel::Reply reply) {
            ++received;
            reply(DictationMessage{});
        };
        DictationMessage begin;
        begin.operation = DictationMessage::Operation::begin;
        std::optional<DictationMessage> first;
        // This exchange also sets `received` to 1. The check for exactly 1 at the end then shows
        // that the second request never reached the helper.
        app->send(begin, [&](const DictationMessage& a) { first = a; });
        ASSERT_TRUE(waitUntil([&] { return first.has_value(); })) << "the channel works before it closes";
        int disconnects = 0;
        app->disconnected = [&] { ++disconnects; };
        if (peerCloses) {
            helper->close();
            // The app's end learns of the close through the event loop. Sending before that would
            // test a channel that still believes it is open.
            ASSERT_TRUE(waitUntil([&] { return disconnects > 0; }));
        } else {
            app->close();
        }
        std::vector<DictationMessage> answers;
        app->send(begin, [&](const DictationMessage& a) { answers.push_back(a); });
        // No event loop turn lies between send() and this check, so an answer found here was given
        // inside the call. The later check shows that it is not followed by another.
        ASSERT_EQ(answers.size(), 1u) << "answered before send() returned";
        EXPECT_EQ(answers[0].error, QStringLiteral("Dictation disconnected."));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(received, 1);
    }
}

TEST_F(DictationChannelTest, AFrameThatBreaksTheFormatEndsTheConnection)
{
    // A plain socket takes the place of the client's channel, so the test can write a frame that
    // it has put together by hand.
    auto* socket = new QLocalSocket;
    socket->connectToServer(server.fullServerName());
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    auto* helper = new DictationChannel(server.nextPendingConnection(), self, &owner);
    int received = 0;
    int disconnects = 0;
    helper->receive = [&](const DictationMessage&, DictationChannel::Reply) { ++received; };
    helper->disconnected = [&] { ++disconnects; };
    ASSERT_TRUE(waitUntil([&] { return socket->state() == QLocalSocket::ConnectedState; }));
    DictationFrame frame;
    frame.message.operation = DictationMessage::Operation::transcribe;
    QCborMap wire = frame.message.encode();
    // The audio is one byte over what decode() accepts, while the length prefix matches the body.
    // A message that decode() refuses must end the connection, not just be skipped, and must not
    // reach `receive`.
    wire.insert(QLatin1String("audio"), QByteArray(DictationMessage::maxAudioBytes + 1, 'a'));
    QCborMap envelope;
    envelope.insert(QLatin1String("serial"), 1);
    envelope.insert(QLatin1String("message"), wire);
    const QByteArray body = envelope.toCborValue().toCbor();
    QByteArray prefix(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), prefix.data());
    socket->write(prefix + body);
    ASSERT_TRUE(waitUntil([&] { return disconnects > 0; }));
    EXPECT_EQ(helper->failureCode(), 0);
    EXPECT_EQ(received, 0);
    // The socket was made without a parent and no channel took it over, so the test has to delete
    // it.
    delete socket;
}

TEST_F(DictationChannelTest, AFrameBegunMustArriveWholeWithinTheReadDeadline)
{
    // Time moves only when the test advances this clock, so the deadline can be approached to the
    // millisecond without real waiting.
    ManualClock clock;
    RawPeer peer(server.fullServerName());
    DictationChannel* helper = helperFor(peer);
    helper->setReadDeadline(std::chrono::milliseconds(1000), clock);
    int received = 0;
    helper->receive = [&](const DictationMessage&, DictationChannel::Reply reply) {
        ++received;
        reply({});
    };
    // Whole frames, one of them in two writes inside the deadline, keep the connection.
    const QByteArray frame = request(1);
    // Six bytes are the four-byte length and two bytes of the body, so a frame is under way. The
    // wait for one sleeper matters: if the clock moved before the deadline was armed, the 900 ms
    // would not count against it.
    peer.send(frame.left(6));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleepers() == 1; }));
    clock.advance(std::chrono::milliseconds(900));
    // The rest of the first frame arrives at 900 ms together with the whole second frame. No
    // partial frame is left then, so the deadline must be withdrawn and the sleeper count return
    // to 0.
    peer.send(frame.mid(6) + request(2));
    ASSERT_TRUE(waitUntil([&] { return received == 2; }));
    EXPECT_EQ(clock.pendingSleepers(), 0);
    // A frame left half-sent ends it at the deadline.
    peer.send(request(3).left(9));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleepers() == 1; }));
    // After 999 ms the connection must still stand, and one more millisecond ends it. The deadline
    // runs afresh for this frame, so the 900 ms spent on the first do not count.
    clock.advance(std::chrono::milliseconds(999));
    QCoreApplication::processEvents();
    EXPECT_EQ(disconnects, 0);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return disconnects > 0; }));
    EXPECT_EQ(helper->failureCode(), 0);
    EXPECT_EQ(received, 2);
}

TEST_F(DictationChannelTest, WhatAFloodingPeerCanMakeThisEndHoldIsBounded)
{
    RawPeer peer(server.fullServerName());
    DictationChannel* helper = helperFor(peer);
    std::vector<DictationChannel::Reply> held;
    helper->receive = [&](const DictationMessage&, DictationChannel::Reply reply) { held.push_back(reply); };
    QByteArray flood;
    // The 200 requests must outnumber maxUnanswered, or the limit would not be reached. The helper
    // stores the replies without calling them, so each request stays unanswered.
    for (quint64 serial = 1; serial <= 200; ++serial)
        flood += request(serial);
    peer.send(flood);
    ASSERT_TRUE(waitUntil([&] { return held.size() == size_t(DictationChannel::maxUnanswered); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(held.size(), size_t(DictationChannel::maxUnanswered)) << "nothing more is read while its answers wait";
    // Answering one request frees one place, which lets one further request be read and brings the
    // total to maxUnanswered + 1.
    held.front()({});
    ASSERT_TRUE(waitUntil([&] { return held.size() == size_t(DictationChannel::maxUnanswered) + 1; }));

    // Answers the peer never reads are held up to the limit; past it the peer is dropped.
    DictationMessage large;
    large.audio = QByteArray(DictationMessage::maxAudioBytes, 'a');
    // Starts at 1 because held[0] has been answered already. The peer reads nothing, so the large
    // answers pile up at the helper until its limit is passed. Events are handled after each one
    // so that the drop is noticed and ends the loop. The size is read afresh on every turn, as
    // answers may let in more requests.
    for (size_t i = 1; i < held.size() && disconnects == 0; ++i) {
        held[i](large);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(disconnects, 0);
    EXPECT_EQ(helper->failureCode(), 0);
}

} // namespace
} // namespace tessary::test
