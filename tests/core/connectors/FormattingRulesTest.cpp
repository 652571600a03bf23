/*
 * Checks the rules that turn connector data into what is displayed: preview heights, dates, money,
 * links, spending totals, file kinds and names. Values are built in place and passed straight to
 * the code under test. Where a locale or time zone matters, a ScopedLocale pins it until its block
 * ends; expectations outside such blocks rest on the locale the tests start with. Input that
 * cannot be used mostly leads to a fallback text, the input itself or an empty result, and the
 * tests fix which of these applies.
 */
#include "TessaryCore/connectors/BrowserPreviewLayout.h"
#include "TessaryCore/connectors/NativeDetailDate.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/files/NativeEmailThumbnail.h"
#include "TessaryCore/files/NativeRetainedFile.h"
#include "TessaryCore/money/NativeMoneySnapshot.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessary;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// Comparisons with NaN are false, so a check such as width <= 0 alone would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

using test::plainSpaces;

} // namespace

TEST(BrowserPreviewLayout, KeepsRatioWithinBoundsElseFallsBack)
{
    // The height is the width times the video's height over its width: 360 * 1080 / 1920 = 202.5.
    // A ratio of up to 8 to 1 either way is accepted, limit included: 1600 by 200 gives 400 * 200
    // / 1600 = 50, while 1601 by 200 falls back to 180. The result is capped at 4096, as in the
    // 1000 by 8000 row, which would otherwise give 8000.
    const struct {
        double width;
        // A missing, zero, negative or non-finite dimension gives the 180 fallback, just as an
        // unusable width does.
        std::optional<double> videoWidth, videoHeight;
        // The visible part is the height cut off at 240: the portrait video at width 800 is about
        // 1422 high but shows 240, while a height of 50 is not raised.
        double height, visible;
    } cases[] = {
        {360, 1920, 1080, 202.5, 202.5},
        {800, 1080, 1920, 800.0 * 1920 / 1080, 240},
        {1000, 1000, 8000, 4096, 240},
        {1000, 1000, 8001, 180, 180},
        {400, 1600, 200, 50, 50},
        {400, 1601, 200, 180, 180},
        {0, 1920, 1080, 180, 180},
        {-5, 1920, 1080, 180, 180},
        {inf, 1920, 1080, 180, 180},
        {notANumber, 1920, 1080, 180, 180},
        {360, std::nullopt, 1080, 180, 180},
        {360, 1920, std::nullopt, 180, 180},
        {360, 0, 1080, 180, 180},
        {360, 1920, -1, 180, 180},
        {360, inf, 1080, 180, 180},
        {360, 1920, notANumber, 180, 180},
    };
    for (const auto& c : cases) {
        const BrowserPreviewLayout layout(c.width, c.videoWidth, c.videoHeight);
        EXPECT_DOUBLE_EQ(layout.viewerHeight, c.height) << c.width;
        EXPECT_DOUBLE_EQ(layout.visibleHeight(), c.visible) << c.width;
    }
}

TEST(NativeDetailDate, StrictPartsTextAndLabel)
{
    // The fields run month, day, year, unlike the order in the text.
    EXPECT_EQ(NativeDetailDate::parts(u"1990-03-05"), (NativeContactBirthday{3, 5, 1990}));
    EXPECT_TRUE(NativeDetailDate::parts(u"2024-02-29"));
    EXPECT_TRUE(NativeDetailDate::parts(u"9999-12-31"));
    EXPECT_TRUE(NativeDetailDate::parts(u"0001-01-01"));
    // The shape is four, two and two ASCII digits joined by hyphens, with nothing around them.
    // Full-width and Arabic digits are refused although Unicode counts them as digits, and so is a
    // sign in place of a digit. The day must exist too: 29 February passes for 2024 but not for
    // 2023.
    for (const char16_t* bad :
         {u"2023-02-29", u"2023-02-30", u"2023-13-01", u"2023-00-10", u"2023-04-31", u"0000-01-01", u"1990-3-5",
          u"90-03-05", u"1990/03/05", u" 1990-03-05", u"1990-03-05T10:00", u"", u"--1990-03", u"+990-03-05",
          u"\uFF11\uFF19\uFF19\uFF10-03-05", u"1990-03-0\u0665"})
        EXPECT_FALSE(NativeDetailDate::parts(bad)) << QString::fromUtf16(bad).toStdString();

    EXPECT_EQ(NativeDetailDate::string({3, 5, 1990}), QStringLiteral("1990-03-05"));
    // The year is padded to four digits, so 7 becomes 0007 and the text keeps the form that parts
    // accepts.
    EXPECT_EQ(NativeDetailDate::string({12, 1, 7}), QStringLiteral("0007-12-01"));
    // Without a year there is no full date to write, so the result is empty.
    EXPECT_EQ(NativeDetailDate::string({3, 5, std::nullopt}), QString());

    EXPECT_EQ(NativeDetailDate::label(u"1990-03-05"), QStringLiteral("Mar 5, 1990"));
    // Text that is not a date is shown as it came.
    EXPECT_EQ(NativeDetailDate::label(u"someday"), QStringLiteral("someday"));
    {
        // The locale decides the wording and order, but the zone must not move the day. This zone
        // is 14 hours ahead of UTC and the next one is behind it, so a shift in either direction
        // would show.
        test::ScopedLocale pinned("de_DE", "Pacific/Kiritimati");
        EXPECT_EQ(NativeDetailDate::label(u"1990-03-05"), QStringLiteral("5. März 1990"));
    }
    {
        test::ScopedLocale pinned("en_US", "America/Los_Angeles");
        EXPECT_EQ(NativeDetailDate::label(u"1990-03-05"), QStringLiteral("Mar 5, 1990"));
    }

    EXPECT_EQ(NativeDetailFieldTypes::allCases.size(), 6u);
    EXPECT_EQ(NativeDetailFieldTypes::fromRawValue(u"website"), NativeDetailFieldType::website);
    EXPECT_EQ(NativeDetailFieldTypes::label(NativeDetailFieldType::website), QStringLiteral("Website"));
    EXPECT_EQ(NativeDetailFieldTypes::label(NativeDetailFieldType::email), QStringLiteral("Email"));
    // Raw values are matched by exact case; the capitalised form is only a label.
    EXPECT_FALSE(NativeDetailFieldTypes::fromRawValue(u"Email"));
    EXPECT_FALSE(NativeDetailFieldTypes::fromRawValue(u"url"));
}

TEST(NativeFinanceFormat, MoneyUsesCurrencyMinorUnitsAndLocale)
{
    // A missing amount gets its own wording, so it cannot be mistaken for zero.
    EXPECT_EQ(NativeFinanceFormat::money(std::nullopt, u"USD", false), QStringLiteral("Not returned"));
    EXPECT_EQ(NativeFinanceFormat::money(1234, u"usd", false), QStringLiteral("$12.34"));
    EXPECT_EQ(NativeFinanceFormat::money(1234, u"USD", true), QStringLiteral("$12.34"));
    // With false, the amount counts the currency's own smallest unit; yen has no decimals, so 1234
    // stays 1,234. With true, it counts hundredths whatever the currency: 1234 / 100 = 12.34,
    // shown as ¥12.
    EXPECT_EQ(NativeFinanceFormat::money(1234, u"JPY", false), QStringLiteral("¥1,234"));
    EXPECT_EQ(NativeFinanceFormat::money(1234, u"JPY", true), QStringLiteral("¥12"));
    EXPECT_EQ(NativeFinanceFormat::money(1250, u"JPY", true), QStringLiteral("¥12")) << "half to even";
    // 13.50 goes up to 14 while 12.50 above goes down to 12, which rules out rounding halves
    // always up or always down.
    EXPECT_EQ(NativeFinanceFormat::money(1350, u"JPY", true), QStringLiteral("¥14"));
    // The dinar has three decimals, so 1234 becomes 1.234. Formatted money may hold a no-break
    // space, hence plainSpaces.
    EXPECT_EQ(plainSpaces(NativeFinanceFormat::money(1234, u"KWD", false)), QStringLiteral("KWD 1.234"));
    EXPECT_EQ(NativeFinanceFormat::money(-500, u"USD", false), QStringLiteral("-$5.00"));
    // The smallest qint64 has no positive counterpart, so the sign cannot be split off by negating
    // the amount in that type.
    EXPECT_EQ(NativeFinanceFormat::money(std::numeric_limits<qint64>::min(), u"USD", false),
              QStringLiteral("-$92,233,720,368,547,758.08"));
    // A text that is no currency code still gives a readable amount: two decimals, followed by the
    // text in capitals.
    EXPECT_EQ(NativeFinanceFormat::money(1234, u"dollars", false), QStringLiteral("12.34 DOLLARS"));
    {
        test::ScopedLocale pinned("de_DE");
        EXPECT_EQ(plainSpaces(NativeFinanceFormat::money(123456, u"EUR", false)), QStringLiteral("1.234,56 €"));
        EXPECT_EQ(plainSpaces(NativeFinanceFormat::money(-500, u"USD", false)), QStringLiteral("-5,00 $"));
    }
    {
        // The symbol follows the locale as well: Japanese uses the full-width yen sign.
        test::ScopedLocale pinned("ja_JP");
        EXPECT_EQ(NativeFinanceFormat::money(1234, u"JPY", false), QStringLiteral("￥1,234"));
    }
}

TEST(NativeFinanceFormat, LabelsDatesTimestampsAndLinks)
{
    EXPECT_EQ(NativeFinanceFormat::label(u""), QString());
    // Each underscore becomes a blank and nothing is trimmed.
    EXPECT_EQ(NativeFinanceFormat::label(u"__"), QStringLiteral("  "));
    EXPECT_EQ(NativeFinanceFormat::label(u"ACTIVE"), QStringLiteral("Active"));
    EXPECT_EQ(NativeFinanceFormat::label(u"PENDING_REVIEW"), QStringLiteral("Pending review"));
    EXPECT_EQ(NativeFinanceFormat::category(u"transfer_in"), QStringLiteral("Transfer in"));
    EXPECT_EQ(NativeFinanceFormat::category(u"Transport"), QStringLiteral("Transport"));
    // This category has a name of its own; the label rule alone would give "Taxis and rideshares".
    EXPECT_EQ(NativeFinanceFormat::category(u"taxis_and_rideshares"), QStringLiteral("Transport"));
    EXPECT_EQ(NativeFinanceFormat::category(u"food_and_drink"), QStringLiteral("Food and drink"));

    EXPECT_EQ(NativeFinanceFormat::date(std::nullopt), QStringLiteral("Unavailable"));
    // Only a missing date reads "Unavailable"; an impossible or empty one is returned unchanged.
    EXPECT_EQ(NativeFinanceFormat::date(QStringLiteral("2024-13-40")), QStringLiteral("2024-13-40"));
    EXPECT_EQ(NativeFinanceFormat::date(QString()), QString());
    {
        // Unlike the detail label, this date keeps its English form in any locale pinned here and
        // ignores the zone: 23:30 UTC on 5 March is already 6 March in Kiritimati, yet the 5th is
        // shown.
        test::ScopedLocale pinned("ja_JP", "Pacific/Kiritimati");
        EXPECT_EQ(NativeFinanceFormat::date(QStringLiteral("2024-03-05")), QStringLiteral("Mar 5, 2024"));
        EXPECT_EQ(NativeFinanceFormat::date(QStringLiteral("2024-03-05T23:30:00Z")), QStringLiteral("Mar 5, 2024"));
    }
    EXPECT_EQ(NativeFinanceFormat::timestamp(std::nullopt), QStringLiteral("Unavailable"));
    // A bare date gets no time of day added.
    EXPECT_EQ(NativeFinanceFormat::timestamp(QStringLiteral("2024-03-05")), QStringLiteral("Mar 5, 2024"));
    EXPECT_EQ(NativeFinanceFormat::timestamp(QStringLiteral("soon")), QStringLiteral("soon"));
    {
        // A full timestamp is converted to the local zone: Los Angeles is eight hours behind UTC
        // on that day, so 23:30 becomes 3:30 PM. The fraction of a second is accepted and dropped.
        test::ScopedLocale pinned("en_US", "America/Los_Angeles");
        EXPECT_EQ(plainSpaces(NativeFinanceFormat::timestamp(QStringLiteral("2024-03-05T23:30:00.5Z"))),
                  QStringLiteral("Mar 5, 2024, 3:30 PM"));
    }

    // Leaving out the host means that no particular host is demanded.
    const auto secure = [](const char* link, std::optional<QString> host = std::nullopt) {
        return NativeFinanceFormat::secureURL(QString::fromLatin1(link), host).has_value();
    };
    EXPECT_FALSE(NativeFinanceFormat::secureURL(std::nullopt));
    EXPECT_TRUE(secure("https://pay.example.com/a?b=1"));
    EXPECT_TRUE(secure("HTTPS://pay.example.com/a"));
    EXPECT_FALSE(secure("http://pay.example.com/a"));
    EXPECT_FALSE(secure("pay.example.com/a"));
    EXPECT_TRUE(secure("https://PAY.Example.com/a", QStringLiteral("pay.example.com")));
    // QUrl lowercases the host of the link, but the expected host is compared as given, so callers
    // have to pass it in lower case.
    EXPECT_FALSE(secure("https://pay.example.com/a", QStringLiteral("PAY.example.com")));
    EXPECT_FALSE(secure("https://evil.example/a", QStringLiteral("pay.example.com")));
    EXPECT_FALSE(secure("https://user@pay.example.com/a"));
    EXPECT_FALSE(secure("https://user:pw@pay.example.com/a"));
    EXPECT_FALSE(secure("https://@pay.example.com/a"));
    EXPECT_FALSE(secure("https:///a"));
    EXPECT_FALSE(secure("https://pay example.com/a"));
}

TEST(NativeMoneySnapshot, MonthOutflowsAndRunningDailyTotals)
{
    // A negative amount is money spent, a positive one is money received.
    const auto spend = [](qint64 amount, const char* date, std::optional<QString> category = std::nullopt) {
        NativeMoneyTransaction t;
        t.category = std::move(category);
        t.amount = amount;
        t.date = QString::fromLatin1(date);
        return t;
    };
    NativeMoneySnapshot snapshot;
    snapshot.period = {QStringLiteral("March"), QStringLiteral("2024-03-17"), 31, 17};
    snapshot.transactions = {spend(-100, "2024-03-01"),
                             spend(-200, "2024-03-17"),
                             spend(-400, "2024-02-29"),
                             spend(-800, "2024-03-18"),
                             spend(5000, "2024-03-05"),
                             spend(-30, "2024-03-02", QStringLiteral("credit_card_payment")),
                             spend(-7, "2024-03-02", QStringLiteral("Transfer_in"))};
    // Counted are 100 + 200 + 7 = 307. Left out are the February row, the row after the 17th, the
    // incoming 5000 and the card payment of 30, which goes to the transfer total instead.
    EXPECT_EQ(snapshot.nonTransferOutflows(), 307);
    EXPECT_EQ(snapshot.transferOutflows(), 30);
    EXPECT_TRUE(snapshot.transactions[5].isTransferOrRepayment());
    // Categories are matched by exact case, so "Transfer_in" counts as ordinary spending and
    // supplies the 7 above.
    EXPECT_FALSE(snapshot.transactions[6].isTransferOrRepayment());
    EXPECT_FALSE(snapshot.transactions[0].isTransferOrRepayment());

    snapshot.period.elapsed = 3;
    snapshot.transactions = {spend(-10, "2024-03-01"), spend(-5, "2024-03-03"), spend(-9, "2024-03-xx")};
    // There is one running total per elapsed day: 10 on day one, still 10 on day two without
    // spending, then 10 + 5 = 15. The row with the unreadable date is skipped.
    EXPECT_EQ(snapshot.nonTransferDaily(), (std::vector<qint64>{10, 10, 15}));
    snapshot.period.elapsed = 0;
    EXPECT_TRUE(snapshot.nonTransferDaily().empty());
    snapshot.period.elapsed = 45;
    // An elapsed count beyond the month is cut to its 31 days.
    EXPECT_EQ(snapshot.nonTransferDaily().size(), 31u);

    const qint64 smallest = std::numeric_limits<qint64>::min();
    snapshot.transactions = {spend(smallest, "2024-03-01")};
    EXPECT_FALSE(snapshot.nonTransferOutflows()) << "negating the smallest amount overflows";
    EXPECT_TRUE(snapshot.nonTransferDaily().empty());
    // Each amount can be negated by itself, but the largest qint64 plus 1 no longer fits, so the
    // sum has no value instead of wrapping round.
    snapshot.transactions = {spend(-std::numeric_limits<qint64>::max(), "2024-03-01"), spend(-1, "2024-03-02")};
    EXPECT_FALSE(snapshot.nonTransferOutflows());
    EXPECT_TRUE(snapshot.nonTransferDaily().empty()) << "the running total overflows";
    // The transfer total is worked out separately: with no transfers it is a real zero, even
    // though the spending total has no value.
    EXPECT_EQ(snapshot.transferOutflows(), 0);
}

TEST(NativeRetainedFile, ReadinessSafeNamesAndMailThumbnails)
{
    NativeRetainedFile file;
    // A fresh file counts as ready, but once a status is set, an empty one does not.
    EXPECT_TRUE(file.isReady());
    for (const auto& [status, ready] : std::vector<std::pair<QString, bool>>{{QStringLiteral("ready"), true},
                                                                             {QStringLiteral("Ready"), false},
                                                                             {QString(), false},
                                                                             {QStringLiteral("saving"), false}}) {
        file.status = status;
        EXPECT_EQ(file.isReady(), ready) << status.toStdString();
    }
    file.filename = QStringLiteral("report.PDF");
    file.thumbnail = NativeRetainedFile::Thumbnail{QStringLiteral("image"), QStringLiteral("/t")};
    // A thumbnail of type image outranks the extension, so even a PDF reports image here.
    EXPECT_EQ(file.kind(), QStringLiteral("image"));
    file.thumbnail = NativeRetainedFile::Thumbnail{QStringLiteral("other"), QStringLiteral("/t")};
    // Another thumbnail type leaves the decision to the extension, whose case does not matter.
    EXPECT_EQ(file.kind(), QStringLiteral("pdf"));
    // Only the part after the last dot counts, so "archive.tar.gz" is a plain file, and a dot in a
    // folder name, as in "a.b/c", is no extension.
    for (const auto& [name, kind] : std::vector<std::pair<const char*, const char*>>{{"Photo.JPEG", "image"},
                                                                                     {"notes.markdown", "text"},
                                                                                     {"archive.tar.gz", "file"},
                                                                                     {"README", "file"},
                                                                                     {"a.b/c", "file"}}) {
        // Clears the thumbnail so that the name alone decides.
        file.thumbnail.reset();
        file.filename = QString::fromLatin1(name);
        EXPECT_EQ(file.kind(), QString::fromLatin1(kind)) << name;
    }

    // The last path component is kept, with a trailing slash ignored; when that leaves nothing or
    // only "..", the name becomes "download".
    for (const auto& [name, safe] : std::vector<std::pair<const char*, const char*>>{{"../../etc/passwd", "passwd"},
                                                                                     {"a/b/c.txt", "c.txt"},
                                                                                     {"..", "download"},
                                                                                     {"/", "download"},
                                                                                     {"", "download"},
                                                                                     {"folder/", "folder"},
                                                                                     {"plain.txt", "plain.txt"}})
        EXPECT_EQ(NativeRetainedFile::safeFilename(QString::fromLatin1(name)), QString::fromLatin1(safe)) << name;

    // A null kind reads as if the key were absent, while a number in its place is refused below.
    EXPECT_EQ(json::decode<NativeEmailThumbnail>(QByteArray(R"({"type":"video","url":"/t","kind":null})")),
              (NativeEmailThumbnail{QStringLiteral("video"), QStringLiteral("/t")}));
    for (const char* bad :
         {R"({"type":"image"})", R"({"type":1,"url":"/t"})", R"({"type":"image","url":"/t","kind":2})"})
        EXPECT_FALSE(test::decodes<NativeEmailThumbnail>(bad)) << bad;
    // The thumbnail lacks its url, and that fails the whole file instead of yielding one without a
    // thumbnail.
    EXPECT_FALSE(test::decodes<NativeRetainedFile>(
        R"({"id":"a","filename":"f","url":"/u","source":"sms","thumbnail":{"type":"image"}})"));
}
