#include "TessaryCore/dictation/DictationSession.h"
#include "TessaryCore/dictation/QuilletAnalytics.h"
#include "TessaryCore/dictation/QuilletService.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

TEST(QuilletUploadFormTest, BodiesAreByteExactForEachStyle)
{
    const QByteArray b = "Roraded-B";
    const QByteArray head = "--Roraded-B\r\nContent-Disposition: form-data; name=\"dictation_id\"\r\n\r\n"
                            "0F8FAD5B-D9CB-469F-A165-70867728950E\r\n"
                            "--Roraded-B\r\nContent-Disposition: form-data; name=\"mode\"\r\n\r\nsystem_dictation\r\n";
    const QByteArray audio = "--Roraded-B\r\nContent-Disposition: form-data; name=\"audio\"; "
                             "filename=\"recording.m4a\"\r\nContent-Type: audio/mp4\r\n\r\nAAC\r\n--Roraded-B--\r\n";
    const auto part = [](const char* name, const char* value) {
        return "--Roraded-B\r\nContent-Disposition: form-data; name=\"" + QByteArray(name) + "\"\r\n\r\n" + value
               + "\r\n";
    };
    struct Case {
        const char* name;
        std::optional<DictationStyle> style;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"no style", std::nullopt, head + audio},
        {"preset", DictationStyle::casual(), head + part("style", "casual") + audio},
        {"custom", DictationStyle(QStringLiteral("c1"), QStringLiteral("Mine"), QStringLiteral("Say \"hi\"\r\n")),
         head + part("style", "custom") + part("style_instructions", "Say \"hi\"\r\n") + audio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = QuilletUploadForm::body(b, sessionID, c.style, "AAC");
        EXPECT_EQ(body, c.expected);
        EXPECT_EQ(QuilletUploadForm::bodySize(b, sessionID, c.style, 3), body.size());
    }
}

TEST(QuilletUploadFormTest, BoundariesAreFreshUpperCaseUuids)
{
    const QByteArray first = QuilletUploadForm::newBoundary();
    EXPECT_NE(first, QuilletUploadForm::newBoundary());
    EXPECT_EQ(first.size(), 44);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Roraded-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(QString::fromLatin1(first))
            .hasMatch());
}

TEST(QuilletUploadFormTest, TheLargestRecordingFillsTheBodyExactly)
{
    const auto style = DictationStyle::natural();
    const qsizetype audio = QuilletUploadForm::maxAudioBytes(sessionID, style);
    EXPECT_EQ(QuilletUploadForm::bodySize(QuilletUploadForm::newBoundary(), sessionID, style, audio),
              QuilletUploadForm::maxBodyBytes);
    EXPECT_LT(audio, 20'971'520);
}

class QuilletAnalyticsTest : public ::testing::Test {
protected:
    std::vector<QJsonArray> sent;
    bool accept = true;
    QuilletAnalytics analytics{
        [this](const QJsonArray& batch) {
            if (accept)
                sent.push_back(batch);
            return accept;
        },
        {AppBundle{QVariantMap{{"CFBundleShortVersionString", "1.2.3"}, {"CFBundleVersion", "1.2.3-beta"}}}, false}};

    RoradedObservation observation(const QUuid& account, std::optional<qint64> duration = std::nullopt)
    {
        DictationSession session(sessionID, account, Source::keyboard, keyboardK, documentD, false, std::nullopt,
                                 at(10));
        return RoradedObservation(RoradedEvent::dictation, RoradedOutcome::succeeded, session, at(10),
                                  {.warm = true, .durationMS = duration});
    }
};

TEST_F(QuilletAnalyticsTest, OnlyTheBoundAccountsObservationsAreHeldAndSentInOrder)
{
    analytics.record(observation(accountA));
    analytics.flush();
    EXPECT_TRUE(sent.empty());

    analytics.setAccount(accountA);
    analytics.record(observation(accountB));
    for (int i = 0; i < 17; ++i)
        analytics.record(observation(accountA, i));
    EXPECT_EQ(analytics.pendingCount(), 16u);
    accept = false;
    analytics.flush();
    EXPECT_EQ(analytics.pendingCount(), 16u);
    accept = true;
    analytics.flush();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 16);
    EXPECT_EQ(sent[0][0].toObject()["properties"].toObject()["duration_ms"].toInteger(), 1);
    EXPECT_EQ(analytics.pendingCount(), 0u);

    analytics.record(observation(accountA));
    analytics.setAccount(accountB);
    EXPECT_EQ(analytics.pendingCount(), 0u);
}

TEST_F(QuilletAnalyticsTest, EventsCarryTypedPropertiesAndTheContext)
{
    analytics.setAccount(accountA);
    const QJsonObject event = analytics.event(observation(accountA, -5));
    EXPECT_EQ(event["event"].toString(), u"roraded_dictation");
    EXPECT_EQ(event["timestamp"].toString(), u"2001-01-01T00:00:10Z");
    const QJsonObject p = event["properties"].toObject();
    EXPECT_EQ(p["duration_ms"].toInteger(), 0);
    EXPECT_EQ(p["warm"], QJsonValue(true));
    EXPECT_EQ(p["distinct_id"].toString(), accountA.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(p["app_version"].toString(), u"1.2.3");
    EXPECT_EQ(p["app_build"].toString(), u"unknown");
    EXPECT_EQ(p["environment"].toString(), u"nonproduction");
    EXPECT_EQ(p["schema_version"].toInt(), 3);
    EXPECT_EQ(analytics.event(observation(accountA, 100'000'000))["properties"].toObject()["duration_ms"].toInteger(),
              86'400'000);
    EXPECT_EQ(QuilletAnalytics::sanitisedVersion(QString(41, u'1')), u"unknown");
}

} // namespace
} // namespace tessary::test
