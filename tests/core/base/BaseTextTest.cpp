#include "TessaryCore/account/AssistantVoice.h"
#include "TessaryCore/account/SignInIdentifier.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "TessaryCore/notes/TodoistRecords.h"
#include "TessaryCore/base/UuidText.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tessary;

TEST(InternetDateTime, AcceptsOnlyZonedInternetDateTimes)
{
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // Each offset is subtracted to reach UTC: 13:30 at +01:30 and 07:00 at -05:00 are both noon,
    // and 11:59 on 2 March at +23:59 is noon on 1 March. Digits after the third of a fraction are
    // cut, so .1234567 gives 123 ms. The year limits apply to the UTC result, not to the date as
    // written.
    const Case cases[] = {
        {"2026-03-01T12:00:00Z", noon},
        {"2026-03-01T12:00:00.000Z", noon},
        {"2026-03-01T13:30:00+01:30", noon},
        {"2026-03-01T07:00:00-05:00", noon},
        {"2026-03-01T12:00:00.1234567Z", noon.addMSecs(123)},
        // Offsets past what fixed-offset zones hold still apply, across the day line too.
        {"2026-03-02T03:00:00+15:00", noon},
        {"2026-03-02T11:59:00+23:59", noon},
        {"2026-02-28T12:01:00-23:59", noon},
        {"2026-03-01T12:00:00-00:00", noon},
        {"2026-03-01T12:00:00+24:00", std::nullopt},
        {"9999-12-31T23:00:00-01:00", std::nullopt}, // year 10000 in UTC
        {"0001-01-01T00:30:00+01:00", std::nullopt}, // before year 1 in UTC
        {"0001-01-01T01:00:00+01:00", QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())},
        {"2026-03-01T12:00:00+01:60", std::nullopt},
        {"2026-03-01T12:00:00", std::nullopt},
        {"2026-03-01 12:00:00Z", std::nullopt},
        {"2026-03-01", std::nullopt},
        {"2026-02-30T12:00:00Z", std::nullopt},
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"2026-03-01T12:00:00.Z", std::nullopt},
        {"2026-03-01T12:00:00+0100", std::nullopt},
        {"2026-03-01T12:00:00Z ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseInternetDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed, c.expected) << c.text;
        if (parsed) {
            // QDateTime compares instants, so a result in another zone would pass the equality
            // above; the time spec needs its own check.
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
        }
    }
}

TEST(InternetDateTime, FormatsUtcWithZ)
{
    // The source zone is one hour ahead, so 21:05 becomes 20:05 in UTC. The 40 ms are dropped by
    // default and padded to .040 on request.
    const QDateTime t(QDate(2026, 12, 16), QTime(21, 5, 7, 40), QTimeZone(3600));
    EXPECT_EQ(formatInternetDateTime(t), "2026-12-16T20:05:07Z");
    EXPECT_EQ(formatInternetDateTime(t, FractionalSeconds::milliseconds), "2026-12-16T20:05:07.040Z");
}

TEST(UuidText, StrictFormAndBothCases)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(uuidUpper(id), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(uuidLower(id), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(parseUuid(u"0F8FAD5B-D9CB-469F-A165-70867728950E"), id);
    // QUuid itself accepts the form in braces, so the parser has to check the shape of the text
    // and can't rely on QUuid alone.
    for (const char* bad : {"{0f8fad5b-d9cb-469f-a165-70867728950e}", "0f8fad5bd9cb469fa16570867728950e",
                            "0f8fad5b-d9cb-469f-a165-70867728950g", "0f8fad5b-d9cb-469f-a165-70867728950e ", ""})
        EXPECT_FALSE(parseUuid(QString::fromLatin1(bad)).has_value()) << bad;
}

// A tab is white space wherever text is trimmed or checked for blankness.
TEST(TextTrim, TheTabIsWhiteSpaceInEveryTrimAndBlankCheck)
{
    // The no-break space and the paragraph separator go as well, but white space inside the text
    // stays.
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\t \u00A0Juniper\n\t\u2029"), u"Juniper");
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"a\tb"), u"a\tb");
    EXPECT_TRUE(trimmedWhitespaceAndNewlines(u"\t\t").isEmpty());

    EXPECT_TRUE(AssistantNameRule::isValid(u"\tJuniper\t"));
    EXPECT_FALSE(AssistantNameRule::isValid(u"\t\t"));
    EXPECT_EQ(trimmedIdentifierText(u"\tjane@example.com\t"), QStringLiteral("jane@example.com"));

    // A search of tabs alone filters nothing out.
    const NativeConnector monday{QStringLiteral("monday"), QStringLiteral("Monday"), QStringLiteral("m.circle")};
    EXPECT_TRUE(monday.matchesSearch(u"\t"));
    // The search text is trimmed before it is compared, so "mon" is what has to be found.
    EXPECT_TRUE(monday.matchesSearch(u"\tmon\t"));
    EXPECT_FALSE(monday.matchesSearch(u"\tlinear"));

    // The two edits differ only in the first field, so its blankness alone decides validity.
    EXPECT_FALSE((NativeTodoistEdit{QStringLiteral("\t\t"), {}, QStringLiteral("p1")}.valid()));
    EXPECT_TRUE((NativeTodoistEdit{QStringLiteral("\tBuy milk"), {}, QStringLiteral("p1")}.valid()));
}
