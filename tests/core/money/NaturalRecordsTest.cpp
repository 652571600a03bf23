/*
 * Pins down how Natural wallet and transaction records decode from JSON, and how money drafts and
 * proposals are normalised, compared and titled. The fixtures in the anonymous namespace supply
 * valid baseline values, and the tests change one detail at a time so that a failure points to one
 * rule. Decoding tests start from raw JSON text, while the others build records directly and call
 * their methods. The draft and proposal fixtures describe the same payment, which lets the
 * matching test start from a pair that agrees. Time is passed in as a fixed value for matching,
 * and the locale and zone are pinned before formatted text is compared.
 */
#include "TessaryCore/money/NaturalRecords.h"
#include "TessaryCore/money/NaturalMoneyMovement.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace tessary;

namespace {

// Available and total differ (1250 and 1300), so a decoder that mixed them up would fail the check
// on total. There is no nextCursor, which makes this the baseline for a last page.
const char* walletPage = R"({"wallets":[{"id":"w1","name":"Everyday","status":"active","type":"wallet",)"
                         R"("balance":{"available":1250,"total":1300,"currency":"USD"}}],"hasMore":false})";
const char* transaction =
    R"({"transactionId":"txn_1","amount":1234,"currency":"USD","status":"COMPLETED",)"
    R"("createdAt":"2025-03-05T10:00:00Z","transactionType":"CARD_PAYMENT","direction":"OUTBOUND"})";

// Carries the same values as the JSON transaction above, apart from the id and whatever the caller
// overrides. Leaving out the description makes title() fall back to the type.
NativeNaturalTransaction entry(QString id, QString type = QStringLiteral("CARD_PAYMENT"),
                               std::optional<QString> description = std::nullopt)
{
    // The initialiser is positional and several neighbouring fields are strings, so reordering the
    // record's fields could swap values here without a compile error.
    return NativeNaturalTransaction{std::move(id),
                                    1234,
                                    QStringLiteral("USD"),
                                    QStringLiteral("COMPLETED"),
                                    QStringLiteral("2025-03-05T10:00:00Z"),
                                    std::move(type),
                                    QStringLiteral("OUTBOUND"),
                                    std::move(description)};
}

// Splices the amount into the JSON as raw text, so the digits reach the decoder exactly as
// written. Passing a number instead could round it before the code under test saw it.
qint64 decodedAmount(const char* amount)
{
    const QByteArray text = QByteArray(R"({"transactionId":"t","currency":"USD","status":"S","createdAt":"x",)"
                                       R"("transactionType":"T","direction":"D","amount":)")
                            + amount + "}";
    return json::decode<NativeNaturalTransaction>(text).amount;
}

// Agrees with draft() in every field they share; only the amount is spelled differently, "12.50"
// here against "12.5" there. It expires at 12:00 UTC, and no fees or record id are set.
NaturalMoneyProposal proposal()
{
    NaturalMoneyProposal p;
    p.approval_id = QStringLiteral("ap_1");
    p.kind = QStringLiteral("send");
    p.amount = QStringLiteral("12.50");
    p.currency = QStringLiteral("USD");
    p.recipient = QStringLiteral("ana@example.com");
    p.wallet_id = QStringLiteral("w1");
    p.expires_at = QStringLiteral("2026-03-01T12:00:00Z");
    p.status = QStringLiteral("REVIEW");
    return p;
}

NaturalMoneyDraft draft(QString amount = QStringLiteral("12.5"), QString recipient = QStringLiteral("ana@example.com"))
{
    return NaturalMoneyDraft{QStringLiteral("send"), std::move(amount), QStringLiteral("USD"), std::move(recipient),
                             QStringLiteral("w1")};
}

} // namespace

TEST(NativeNaturalRecords, PagesDecodeStrictlyAsAWhole)
{
    // Each row gives a key, the JSON to put there (nullptr for no value) and whether decoding
    // should succeed. One bad wallet rejects the whole page: a balance lacking total fails, as
    // does a null status. A balance that is absent or null is accepted, so code reading it must
    // allow for none.
    test::expectKeys<NativeNaturalWalletPage>(
        walletPage,
        {
            {"hasMore", nullptr, false},
            {"hasMore", "\"false\"", false},
            {"nextCursor", "\"c2\"", true},
            {"nextCursor", "null", true},
            {"nextCursor", "2", false},
            {"wallets", "[]", true},
            {"wallets", R"([{"id":"w","status":"active","type":"vault"}])", true},
            {"wallets", R"([{"id":"w","status":"active","type":"vault","balance":{"available":1,"currency":"USD"}}])",
             false},
            {"wallets", R"([{"id":"w","status":"active","type":"vault","balance":null}])", true},
            {"wallets", R"([{"id":"w","status":null,"type":"vault"}])", false},
        });
    const auto page = json::decode<NativeNaturalWalletPage>(QByteArray(walletPage));
    EXPECT_FALSE(page.nextCursor);
    EXPECT_EQ(page.wallets.at(0).balance->total, 1300);

    const QByteArray transactions =
        QByteArray(R"({"hasMore":true,"nextCursor":"c1","transactions":[)") + transaction + "]}";
    // An empty object is not skipped as an unusable entry; it makes the page fail.
    test::expectKeys<NativeNaturalTransactionPage>(transactions.constData(), {{"transactions", "[{}]", false}});
    // Key names are matched exactly: "transactionid" and "transaction_type" count as unknown keys
    // and are ignored, leaving the real values in place. Amounts must be whole JSON numbers that
    // fit in qint64, so 12.5, the string "1234" and 1e30 are all refused.
    test::expectKeys<NativeNaturalTransaction>(transaction, {
                                                                {"amount", "\"1234\"", false},
                                                                {"amount", "12.5", false},
                                                                {"amount", "1e30", false},
                                                                {"transactionId", nullptr, false},
                                                                {"transactionid", "\"x\"", true},
                                                                {"transaction_type", "\"X\"", true},
                                                                {"createdAt", "null", false},
                                                                {"description", "null", true},
                                                                {"description", "7", false},
                                                                {"direction", nullptr, false},
                                                            });
    // This is 2^53 + 1, the first positive integer a double cannot hold. A decoder going through
    // double would return 9007199254740992.
    EXPECT_EQ(decodedAmount("9007199254740993"), 9007199254740993LL);
    EXPECT_EQ(decodedAmount("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(decodedAmount("-9223372036854775808"), std::numeric_limits<qint64>::min());
    // A fraction of zero still counts as a whole number, unlike the 12.5 refused above.
    EXPECT_EQ(decodedAmount("12.0"), 12);
}

TEST(NativeNaturalRecords, TitlePendingAndHandoff)
{
    // Without a description, the title is the type with underscores turned into spaces and only
    // the first letter left upper case.
    EXPECT_EQ(entry("txn_1", "IN_REVIEW_HOLD").title(), QStringLiteral("In review hold"));
    EXPECT_EQ(entry("txn_1", "TRANSFER").title(), QStringLiteral("Transfer"));
    EXPECT_EQ(entry("txn_1", "").title(), QString());
    // A description that is present but empty still wins over the type, so the title is empty
    // rather than "Card payment".
    EXPECT_EQ(entry("txn_1", "CARD_PAYMENT", QString()).title(), QString());
    // A description is shown verbatim; its underscore stays.
    EXPECT_EQ(entry("txn_1", "CARD_PAYMENT", QStringLiteral("Lunch_at 5")).title(), QStringLiteral("Lunch_at 5"));

    // Status comparison is case-sensitive: "CREATED" is pending, "created" is not.
    for (const auto& [status, pending] :
         {std::pair{"CREATED", true}, std::pair{"PROCESSING", true}, std::pair{"IN_REVIEW", true},
          std::pair{"PENDING_CLAIM", true}, std::pair{"COMPLETED", false}, std::pair{"created", false},
          std::pair{"", false}}) {
        NativeNaturalTransaction t = entry("txn_1");
        t.status = QString::fromLatin1(status);
        EXPECT_EQ(t.pending(), pending) << status;
    }

    // The prefix's 4 characters plus 196 make 200, the longest id accepted; the table below adds
    // one more to cross the limit.
    const QString longest = QStringLiteral("txn_") + QString(196, u'a');
    // A handoff exists only for ids made of lower-case "txn_" and at least one ASCII letter,
    // digit, hyphen or underscore. The trailing newline row matters because a regular expression
    // ending in $ can match just before a final newline.
    for (const auto& [id, present] :
         {std::pair{QStringLiteral("12345"), false}, std::pair{QStringLiteral("txn_"), false},
          std::pair{QStringLiteral("txn_a b"), false}, std::pair{QStringLiteral("txn_a.b"), false},
          std::pair{QStringLiteral("TXN_ab"), false}, std::pair{QStringLiteral("txn_a\n"), false},
          std::pair{longest + u'a', false}, std::pair{longest, true}, std::pair{QStringLiteral("txn_A-9_z"), true}}) {
        EXPECT_EQ(entry(id).handoff().has_value(), present) << id.toStdString();
    }

    // scopeDetail holds a formatted currency amount and date, which vary with locale and zone. At
    // UTC+14, for example, 10:00Z on Mar 5 would already read as Mar 6.
    const test::ScopedLocale pinned("en_US", "UTC");
    const auto handoff = entry("txn_A-9_z", "CARD_PAYMENT").handoff();
    // Stops the test here if there is no handoff, since the lines below dereference it.
    ASSERT_TRUE(handoff);
    EXPECT_EQ(handoff->question, QStringLiteral("Help me understand this Natural transaction."));
    EXPECT_EQ(handoff->title, QStringLiteral("Card payment"));
    EXPECT_EQ(handoff->source->source, QuibbSourceReference::Source::natural);
    EXPECT_EQ(handoff->source->id, QStringLiteral("txn_A-9_z"));
    EXPECT_FALSE(handoff->source->accountID);
    EXPECT_EQ(handoff->behavior, QuibbHandoff::Behavior::holdQuestion);
    // The amount is in minor units: 1234 becomes $12.34.
    EXPECT_EQ(handoff->scopeDetail, QStringLiteral("$12.34 · Mar 5, 2025"));
    // Two handoffs built from identical transactions still get different ids, so the id cannot be
    // used to recognise the same transaction; source->id does that.
    EXPECT_NE(handoff->id, entry("txn_A-9_z").handoff()->id);
}

TEST(NaturalMoneyDraft, KeypadAppendFollowsTheAmountRule)
{
    // A refused key returns the text unchanged. The results keep at most 12 digits before the
    // point, two after it and a single point. A lone "0" is replaced by the next digit, and a
    // point typed first becomes "0.". Key names are exact, so "Delete" and the two-character "12"
    // do nothing.
    const struct {
        const char* key;
        QString before;
        QString after;
    } cases[] = {
        {"5", "", "5"},
        {"0", "", "0"},
        {"0", "0", "0"},
        {"7", "0", "7"},
        {".", "", "0."},
        {".", "12.", "12."},
        {".", "0", "0."},
        {"3", "12.3", "12.33"},
        {"3", "12.34", "12.34"},
        {"3", "12.", "12.3"},
        {"1", "123456789012", "123456789012"},
        {"1", "12345678901", "123456789011"},
        {"delete", "", ""},
        {"delete", "12.", "12"},
        {"x", "12", "12"},
        {"12", "3", "3"},
        {"", "3", "3"},
        {"Delete", "3", "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NaturalMoneyDraft::append(QString::fromUtf8(c.key), c.before), c.after)
            << c.key << " on " << c.before.toStdString();

    // Feeds each result back in, as real typing would: "0", "0", "5", "5.", "5.0", "5.05", then 9
    // and the second point are refused, delete gives "5.0" and 1 gives "5.01".
    QString typed;
    for (const char* key : {"0", "0", "5", ".", "0", "5", "9", ".", "delete", "1"})
        typed = NaturalMoneyDraft::append(QString::fromLatin1(key), typed);
    EXPECT_EQ(typed, QStringLiteral("5.01"));
}

TEST(NaturalMoneyDraft, CanonicalAmount)
{
    // Anything not plainly a positive amount yields nullopt, including zero in every spelling
    // listed, signs, grouping commas, exponents and surrounding whitespace. The Arabic-Indic
    // digits check that only ASCII digits count, since a Unicode-aware digit test would let them
    // through. Accepted text loses surplus leading zeros and is padded to two decimals: "0005.5"
    // becomes "5.50", and the half-typed "12." becomes "12.00".
    const struct {
        QString amount;
        std::optional<QString> canonical;
    } cases[] = {
        {"", std::nullopt},
        {"0", std::nullopt},
        {"0.0", std::nullopt},
        {"0.00", std::nullopt},
        {"000.00", std::nullopt},
        {".5", std::nullopt},
        {"12.345", std::nullopt},
        {"1234567890123", std::nullopt},
        {"1e3", std::nullopt},
        {"١٢", std::nullopt},
        {"12\n", std::nullopt},
        {" 12", std::nullopt},
        {"-5", std::nullopt},
        {"1,000", std::nullopt},
        {"5", "5.00"},
        {"007", "7.00"},
        {"0005.5", "5.50"},
        {"12.", "12.00"},
        {"0.5", "0.50"},
        {"0.05", "0.05"},
        {"10", "10.00"},
        {"123456789012.99", "123456789012.99"},
    };
    for (const auto& c : cases) {
        const NaturalMoneyDraft d = draft(c.amount);
        EXPECT_EQ(d.canonicalAmount(), c.canonical) << c.amount.toStdString();
        // positive() must agree with canonicalAmount() on every row, so either can decide whether
        // an amount is usable.
        EXPECT_EQ(d.positive(), c.canonical.has_value());
    }
    // The encoded amount is the typed "12.5", not the canonical "12.50". Comparing bytes also
    // fixes the key names, their order and the lack of spacing.
    EXPECT_EQ(
        json::toBytes(json::encode(draft())),
        QByteArray(
            R"({"amount":"12.5","currency":"USD","kind":"send","recipient":"ana@example.com","wallet_id":"w1"})"));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping,
    // and the commas would otherwise split the macro's arguments.
    EXPECT_EQ(NaturalMoneyDraft{}, (NaturalMoneyDraft{QStringLiteral("send"), {}, QStringLiteral("USD"), {}, {}}));
}

TEST(NaturalMoneyProposal, MatchIsExactAndChecksExpiryAgainstNow)
{
    // One hour before the fixture proposal expires, so the unmodified pair matches and each expiry
    // case below is judged against 11:00 UTC.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(11, 0), QTimeZone::utc());
    // Applies one change to a fresh proposal, so no case inherits another's edit.
    const auto with = [](auto change) {
        NaturalMoneyProposal p = proposal();
        change(p);
        return p;
    };
    EXPECT_TRUE(proposal().matches(draft(), now));
    // Only the draft's side is normalised. Its "12.5" becomes "12.50" and is then compared as
    // text, so a proposal holding "12.5" does not match even though the value is equal.
    EXPECT_FALSE(with([](auto& p) { p.amount = QStringLiteral("12.5"); }).matches(draft(), now));
    EXPECT_TRUE(proposal().matches(draft("12.50"), now));
    EXPECT_FALSE(proposal().matches(draft("12.505"), now)) << "no canonical amount";
    // The draft's recipient is trimmed before comparison, including the newline and the em space
    // U+2003. The proposal's recipient is taken as it stands, which is why the next case fails.
    EXPECT_TRUE(proposal().matches(draft("12.5", " \n ana@example.com\u2003 "), now));
    EXPECT_FALSE(with([](auto& p) { p.recipient = QStringLiteral(" ana@example.com "); }).matches(draft(), now));
    // An optional holding an empty string still counts as having fees; what matters is presence,
    // not content.
    EXPECT_FALSE(with([](auto& p) { p.fees = QString(); }).matches(draft(), now)) << "any fees, even empty";
    EXPECT_FALSE(with([](auto& p) { p.fees = QStringLiteral("0.30"); }).matches(draft(), now));
    EXPECT_FALSE(with([](auto& p) { p.status = QStringLiteral("review"); }).matches(draft(), now));
    EXPECT_FALSE(with([](auto& p) { p.kind = QStringLiteral("request"); }).matches(draft(), now));
    EXPECT_FALSE(with([](auto& p) { p.currency = QStringLiteral("usd"); }).matches(draft(), now));
    EXPECT_FALSE(with([](auto& p) { p.wallet_id = QStringLiteral("w2"); }).matches(draft(), now));
    // A missing expiry is a mismatch, not a proposal that lasts forever.
    EXPECT_FALSE(with([](auto& p) { p.expires_at.reset(); }).matches(draft(), now));
    // Expiry must be strictly later than now; one millisecond more, tested further down, is
    // enough.
    EXPECT_FALSE(with([](auto& p) { p.expires_at = QStringLiteral("2026-03-01T11:00:00Z"); }).matches(draft(), now))
        << "an expiry equal to now";
    // A time without an offset is refused rather than read as local time or UTC, although 12:00
    // would be later than now in UTC.
    EXPECT_FALSE(with([](auto& p) { p.expires_at = QStringLiteral("2026-03-01T12:00:00"); }).matches(draft(), now))
        << "no zone";
    EXPECT_FALSE(with([](auto& p) { p.expires_at = QStringLiteral("2026-03-01"); }).matches(draft(), now));
    EXPECT_TRUE(with([](auto& p) { p.expires_at = QStringLiteral("2026-03-01T11:00:00.001Z"); }).matches(draft(), now));
    // Offsets are applied before comparing: 12:30+01:00 is 11:30 UTC, still ahead of now.
    EXPECT_TRUE(
        with([](auto& p) { p.expires_at = QStringLiteral("2026-03-01T12:30:00+01:00"); }).matches(draft(), now));
    // This is 10:30 UTC and has expired, though its clock time of 11:30 looks later than 11:00.
    EXPECT_FALSE(
        with([](auto& p) { p.expires_at = QStringLiteral("2026-03-01T11:30:00+01:00"); }).matches(draft(), now));
}

TEST(NaturalMoneyProposal, StatusRulesAndTitles)
{
    // The record id is set only on request, because some statuses are judged differently once one
    // exists.
    const auto make = [](const char* status, bool record, const char* kind = "send") {
        NaturalMoneyProposal p = proposal();
        p.status = QString::fromLatin1(status);
        p.kind = QString::fromLatin1(kind);
        if (record)
            p.record_id = QStringLiteral("rec_1");
        return p;
    };
    // The record id changes the answer only for PENDING: with one it can be left, without one it
    // needs a check. EXECUTING and UNKNOWN need a check either way. The two answers are not
    // opposites, since REVIEW gives false for both, so neither can be derived from the other.
    const struct {
        const char* status;
        bool record;
        bool safeToLeave;
        bool needsCheck;
    } rules[] = {
        {"EXECUTING", true, false, true}, {"EXECUTING", false, false, true}, {"PENDING", true, true, false},
        {"PENDING", false, false, true},  {"CANCELLED", true, true, false},  {"CANCELLED", false, true, false},
        {"UNKNOWN", true, false, true},   {"UNKNOWN", false, false, true},   {"REVIEW", false, false, false},
        {"REVIEW", true, false, false},   {"SUBMITTED", false, true, false}, {"COMPLETED", false, true, false},
    };
    for (const auto& r : rules) {
        EXPECT_EQ(make(r.status, r.record).safeToLeave(), r.safeToLeave) << r.status << r.record;
        EXPECT_EQ(make(r.status, r.record).needsConfirmationCheck(), r.needsCheck) << r.status << r.record;
    }
    // Both spellings, CANCELED and CANCELLED, count as terminal, so handling for one must cover
    // the other.
    for (const char* s : {"COMPLETED", "FAILED", "RETURNED", "CANCELED", "CANCELLED", "DECLINED", "EXPIRED"})
        EXPECT_TRUE(make(s, false).terminal()) << s;
    EXPECT_FALSE(make("completed", false).terminal());
    EXPECT_TRUE(make("REVIEW", false).review());
    EXPECT_TRUE(make("COMPLETED", false).completed());

    // Some titles depend on kind, and only the exact text "send" selects payment wording: "Send"
    // gives "Review request". Statuses without their own wording are turned into words, as
    // PENDING_APPROVAL becomes "Pending approval", and an empty status gives an empty title.
    const struct {
        const char* status;
        const char* kind;
        const char* title;
    } titles[] = {
        {"SUBMITTED", "request", "Submitted to Natural"},
        {"OPEN", "request", "Request sent"},
        {"OPEN", "send", "Open"},
        {"PENDING_CLAIM", "send", "Waiting for recipient to claim"},
        {"REVIEW", "send", "Review payment"},
        {"REVIEW", "Send", "Review request"},
        {"COMPLETED", "send", "Payment completed"},
        {"COMPLETED", "request", "Request paid"},
        {"UNKNOWN", "send", "Checking the outcome"},
        {"FAILED", "send", "Couldn’t complete this movement"},
        {"EXPIRED", "send", "Review expired"},
        {"CANCELED", "send", "Canceled"},
        {"PENDING_APPROVAL", "send", "Pending approval"},
        {"", "send", ""},
    };
    // The expected titles are read as UTF-8 because one contains a curly apostrophe, which
    // fromLatin1 would turn into several wrong characters.
    for (const auto& t : titles)
        EXPECT_EQ(make(t.status, false, t.kind).title(), QString::fromUtf8(t.title)) << t.status << " " << t.kind;

    // Money text must already have two decimals to decode, so "12.5" and fees of "0.3" are refused
    // here, before any matching. The baseline omits fees, record_id and expires_at, which are
    // optional, but an expiry given as a number is still an error.
    test::expectKeys<NaturalMoneyProposal>(
        R"({"approval_id":"a","kind":"send","amount":"12.50","currency":"USD","recipient":"r","wallet_id":"w","status":"REVIEW"})",
        {{"approval_id", nullptr, false},
         {"amount", "12.5", false},
         {"fees", "0.3", false},
         {"fees", "null", true},
         {"record_id", "\"r1\"", true},
         {"expires_at", "1772366400", false},
         {"status", "null", false}});
}
