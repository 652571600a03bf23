/*
 * Checks the texts shown for one row of the call list: heading, subtitle, initials and the missed
 * and voice flags. Both `textOf` helpers first run their single call or session through
 * `NativeCallRow::ordered`, so the texts are tested on rows as the list really builds them.
 * `NativeCallRowText::make` then gets the row together with the phone call it came from, or null
 * for a voice row.
 */
#include "TessaryCore/calls/NativeCallRowText.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QDateTime kStart(QDate(2026, 1, 1), QTime(9, 30), QTimeZone::utc());

SavedPhoneCall phone(const QString& direction, const QString& status, std::optional<double> duration)
{
    SavedPhoneCall call;
    call.callID = QStringLiteral("c1");
    call.status = status;
    call.direction = direction;
    call.createdAt = kStart;
    // One minute after the start, yet a call without a duration shows its result and not "1:00":
    // the length is not worked out from the two times.
    call.completedAt = kStart.addSecs(60);
    call.durationSeconds = duration;
    // Both numbers are set and differ, so the heading reveals which one the direction selected.
    call.toNumber = QStringLiteral("+14155550123");
    call.fromNumber = QStringLiteral("+14155550188");
    return call;
}

NativeCallRowText textOf(const SavedPhoneCall& call, std::optional<QString> contact = std::nullopt)
{
    const std::vector<NativeCallRow> rows = NativeCallRow::ordered({call}, {}, QString(), QStringLiteral("Juniper"));
    return NativeCallRowText::make(rows.at(0), &call, contact, QStringLiteral("Juniper"));
}

NativeCallRowText textOf(const NativeVoiceSummary& voice)
{
    const std::vector<NativeCallRow> rows = NativeCallRow::ordered({}, {voice}, QString(), QStringLiteral("Juniper"));
    // The contact name is passed on purpose, to show that it does not replace the heading of a
    // voice row.
    return NativeCallRowText::make(rows.at(0), nullptr, QStringLiteral("ignored"), QStringLiteral("Juniper"));
}

TEST(NativeCallRowText, PhoneRowsSayDirectionResultAndLength)
{
    const NativeCallRowText missed = textOf(phone("inbound", "no_answer", std::nullopt));
    EXPECT_TRUE(missed.missed);
    EXPECT_EQ(missed.subtitle, QStringLiteral("Incoming \u00B7 Missed"));
    EXPECT_EQ(missed.heading, "(415) 555-0188");
    // Initials take the first character of the first two words, whatever it is: "(415) 555-0188"
    // gives "(" and "5".
    EXPECT_EQ(missed.initials, "(5");

    // A known length takes the place of "Completed", with 65 seconds shown as 1:05. Other results
    // stay beside it, as "Busy" does below, where an empty direction reads "Call".
    EXPECT_EQ(textOf(phone("outbound", "completed", 65)).subtitle, QStringLiteral("Outgoing \u00B7 1:05"));
    EXPECT_EQ(textOf(phone("outbound", "completed", std::nullopt)).subtitle,
              QStringLiteral("Outgoing \u00B7 Completed"));
    EXPECT_EQ(textOf(phone("", "busy", 12)).subtitle, QStringLiteral("Call \u00B7 Busy \u00B7 0:12"));

    const NativeCallRowText named = textOf(phone("outbound", "completed", 65), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(named.heading, "Ada Lovelace");
    EXPECT_EQ(named.initials, "AL");
    EXPECT_FALSE(named.voice);
}

TEST(NativeCallRowText, VoiceRowsReadTheirPreviewAndTheAssistant)
{
    // The last value is the duration in seconds, and 150 becomes 2:30.
    NativeVoiceSummary done{QStringLiteral("v1"), QStringLiteral("2026-01-01T09:00:00Z"),
                            QStringLiteral("2026-01-01T09:02:30Z"), QStringLiteral("Planning the trip"), 150};
    const NativeCallRowText finished = textOf(done);
    EXPECT_EQ(finished.heading, "Planning the trip");
    EXPECT_EQ(finished.subtitle, QStringLiteral("Live with Juniper \u00B7 2:30"));
    EXPECT_TRUE(finished.voice);
    EXPECT_TRUE(finished.initials.isEmpty());

    // With no preview the heading falls back to the assistant's name, and with no end the subtitle
    // says "In progress" instead of a length.
    NativeVoiceSummary running{QStringLiteral("v2"), QStringLiteral("2026-01-01T09:00:00Z")};
    const NativeCallRowText live = textOf(running);
    EXPECT_EQ(live.heading, "Juniper");
    EXPECT_EQ(live.subtitle, QStringLiteral("Live with Juniper \u00B7 In progress"));
}

TEST(NativeCallRowText, InitialsComeFromTitlesThatAreNotLettersAlone)
{
    // A single word of letters gives no initials. Extra spaces around or between words are
    // skipped, and a third word is ignored.
    const std::vector<std::pair<QString, QString>> cases{
        {"Ada Lovelace", "AL"},   {"Ada", ""},       {"", ""}, {"(415) 555-0123", "(5"}, {"Mary Ann Evans", "MA"},
        {"  Ada   Byron ", "AB"}, {"Dr. Who", "DW"},
    };
    for (const auto& [title, initials] : cases)
        EXPECT_EQ(NativeCallRowText::initialsOf(title), initials) << title.toStdString();
}

} // namespace
} // namespace tessary::test
