// A live voice call as a user starts and ends it: the call's media load with the call, its offer
// reaches the backend's answering peer, and ending it closes the session.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/VoiceModule.h"

namespace tessary::e2e {
namespace {

class VoiceRoads : public Road { };

TEST_F(VoiceRoads, ACallStartsWithItsMediaAndEndsItsSession)
{
    QProcessEnvironment audio;
    // A tone for the microphone and no speaker: the display has no sound devices.
    audio.insert(QStringLiteral("TESSARY_VOICE_MICROPHONE"), QStringLiteral("audiotestsrc is-live=true wave=sine"));
    audio.insert(QStringLiteral("TESSARY_VOICE_SPEAKER"), QStringLiteral("fakesink"));
    App& app = launch({}, audio);
    ASSERT_TRUE(signIn(app));

    auto& voice = server->module<standin::VoiceModule>();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Start voice conversation")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return !voice.sessions().empty() && !voice.sessions().back()->offer.isEmpty(); }))
        << app.output().toStdString();
    EXPECT_TRUE(voice.sessions().back()->offer.contains(QStringLiteral("opus"), Qt::CaseInsensitive));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("End voice conversation")))) << app.dump().toStdString();
    shot(QStringLiteral("voice-call"));

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("End voice conversation"))));
    ASSERT_TRUE(app.waitUntil([&] { return voice.sessions().back()->closed; })) << app.output().toStdString();
    EXPECT_TRUE(app.running()) << app.output().toStdString();
}

} // namespace
} // namespace tessary::e2e
