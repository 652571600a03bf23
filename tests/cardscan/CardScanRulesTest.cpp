// The scanner's configuration, text extraction and partial-number tracker, with OCR lines as input.
#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"
#include "CardScanKit/CardScanCore/CardTextExtraction.h"
#include "CardScanKit/CardScanCore/PartialPANTracker.h"

#include "tests/cardscan/CardScanFixtures.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tessary;
using tessary::test::grouped;
using tessary::test::line;
using tessary::test::visa;
using tessary::test::withCheckDigit;

namespace {

// Turns the throw of validate() into a value that can be compared: the message of a
// ScannerConfigurationError, or nullopt when the configuration passes. An exception of another
// type isn't caught here, so it fails the running test instead of passing for a refusal.
std::optional<QString> failure(const CardScannerConfiguration& c)
{
    try {
        c.validate();
        return std::nullopt;
    } catch (const ScannerConfigurationError& e) {
        return e.message();
    }
}

// Fixes the month at June 2025 unless a test gives its own, so the expiry cases don't start to
// fail as the real calendar moves on.
CardTextExtraction extract(const std::vector<OCRLine>& lines, ValidationOptions options = {}, YearMonth now = {2025, 6})
{
    return CardTextExtractor::extract(lines, options, now);
}

} // namespace

TEST(CardScannerConfiguration, DefaultsPresetsAndTheSeventeenChecks)
{
    // The presets go through the same validate() as a host's own configuration, so a tightened
    // limit that shuts out a preset shows up here first.
    EXPECT_EQ(failure(CardScannerConfiguration::defaults()), std::nullopt);
    EXPECT_EQ(failure(CardScannerConfiguration::fast()), std::nullopt);
    EXPECT_EQ(failure(CardScannerConfiguration::strict()), std::nullopt);
    EXPECT_EQ(CardScannerConfiguration::fast().recognition.level, RecognitionLevel::fast);
    EXPECT_EQ(CardScannerConfiguration::fast().timing.analysisInterval, 0.15);
    EXPECT_EQ(CardScannerConfiguration::strict().validation.expiryRequirement, ExpiryRequirement::required);
    EXPECT_EQ(CardScannerConfiguration::strict().timing.minimumStableDuration, 0.6);

    using C = CardScannerConfiguration;
    // A comparison with NaN is false, so a check written as "below the minimum or above the
    // maximum" would let it pass. The cases that use it hold validate() to refusing it.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases sit on or just past a limit, so they pin where it lies: 20 reads pass and 21
    // don't, an overlap of 13 passes and 14 doesn't, a guide width of 0.98 passes and 0.99
    // doesn't. Some limits depend on what is being set: an empty list of expiry labels is
    // accepted, while a list holding an empty label isn't.
    const struct {
        std::function<void(C&)> change;
        const char* message; // nullptr: passes
    } cases[] = {
        {[](C& c) { c.recognition.numberConfirmationReads = 2; }, nullptr},
        {[](C& c) { c.recognition.numberConfirmationReads = 20; }, nullptr},
        {[](C& c) { c.recognition.numberConfirmationReads = 1; }, "Confirmation reads must be 2...20"},
        {[](C& c) { c.recognition.expiryConfirmationReads = 21; }, "Confirmation reads must be 2...20"},
        {[](C& c) { c.recognition.minimumConfidence = float(nan); }, "Invalid recognition threshold"},
        {[](C& c) { c.recognition.minimumTextHeight = 0.21f; }, "Invalid recognition threshold"},
        {[](C& c) { c.recognition.languages.clear(); }, "Recognition languages cannot be empty"},
        {[](C& c) { c.recognition.languages = {QString()}; }, "Recognition languages cannot be empty"},
        {[](C& c) { c.validation.supportedBrands.clear(); }, "Invalid validation policy"},
        {[](C& c) { c.validation.maximumFutureYears = 51; }, "Invalid validation policy"},
        {[](C& c) { c.validation.expiryLabels.clear(); }, nullptr},
        {[](C& c) { c.validation.expiryLabels.append(QString()); }, "Invalid expiry parsing options"},
        {[](C& c) { c.validation.expiryFormats.clear(); }, "Invalid expiry parsing options"},
        {[](C& c) { c.timing.analysisInterval = 5.01; }, "Invalid analysis timing"},
        {[](C& c) { c.timing.minimumStableDuration = -0.1; }, "Invalid analysis timing"},
        {[](C& c) { c.timing.confirmationWindow = 0.05; }, "Invalid confirmation timing"},
        {[](C& c) { c.timing.candidateResetDelay = 31; }, "Invalid confirmation timing"},
        {[](C& c) { c.timing.sessionTimeout = 0.5; }, "Invalid timeout"},
        {[](C& c) { c.timing.sessionTimeout = 600; }, nullptr},
        {[](C& c) { c.timing.expiryWaitTimeout = 121; }, "Invalid timeout"},
        {[](C& c) { c.timing.warningDisplayDuration = 11; }, "Invalid display duration"},
        {[](C& c) { c.timing.expiryPreviewRetentionDuration = nan; }, "Invalid display duration"},
        {[](C& c) { c.timing.successDisplayDuration = 6; }, "Invalid retention"},
        {[](C& c) { c.timing.confirmedNumberRetention = 0.5; }, "Invalid retention"},
        {[](C& c) { c.partial.minimumOverlap = 13; }, nullptr},
        {[](C& c) { c.partial.minimumOverlap = 14; }, "Invalid fragment policy"},
        {[](C& c) { c.partial.maxFragments = 33; }, "Invalid fragment policy"},
        {[](C& c) { c.partial.retention = 0.4; }, "Invalid fragment policy"},
        {[](C& c) { c.controls.initialZoom = 10.5; }, "Invalid zoom"},
        {[](C& c) { c.appearance.guideWidthFraction = 0.98; }, nullptr},
        {[](C& c) { c.appearance.guideWidthFraction = 0.99; }, "Invalid guide geometry"},
        {[](C& c) { c.appearance.guideAspectRatio = 3; }, "Invalid guide geometry"},
        {[](C& c) { c.appearance.analysisPadding = 41; }, "Invalid guide padding"},
        {[](C& c) { c.appearance.shadeOpacity = 1.5; }, "Invalid guide padding"},
        {[](C& c) { c.appearance.buttonSize = 40; }, "Invalid control dimensions"},
        {[](C& c) { c.appearance.guideStroke = 0.5; }, "Invalid decoration"},
        {[](C& c) { c.appearance.previewSize = 33; }, "Invalid text size"},
        // Only the first failing check speaks.
        {[](C& c) {
             // Two faults at once, with the message of the reads expected. A reordering that
             // checks the languages first would break this case.
             c.recognition.numberConfirmationReads = 0;
             c.recognition.languages.clear();
         },
         "Confirmation reads must be 2...20"},
    };
    for (const auto& c : cases) {
        // A fresh default configuration for each case, so the message can come only from the one
        // change and nothing carries over to the next case.
        C configuration;
        c.change(configuration);
        EXPECT_EQ(failure(configuration), c.message ? std::optional(QString::fromLatin1(c.message)) : std::nullopt)
            << (c.message ? c.message : "passes");
    }

    // Every field out of range at once: the first check still decides.
    C hostile;
    // These braces fill the fields by position. A field added, removed or moved in the struct
    // shifts the values after it, so this line and the two others like it have to follow the
    // struct's order of declaration.
    hostile.recognition = {-5, 99, 7.0f, 3.0f, RecognitionLevel::fast, CameraResolution::hd720, {}};
    hostile.validation.supportedBrands.clear();
    hostile.validation.maximumFutureYears = -1;
    hostile.validation.expiryFormats.clear();
    hostile.timing = {-1, -1, -1, -1, -1, -1.0, -1, -1, -1, -1, -1, -1};
    hostile.partial = {true, true, -1, -1, -1, -1};
    hostile.controls.initialZoom = 1e9;
    hostile.appearance.guideAspectRatio = nan;
    // The very first check has to decide even with NaN, negative and huge values elsewhere, so no
    // later value may influence or crash the validation before it.
    EXPECT_EQ(failure(hostile), QStringLiteral("Confirmation reads must be 2...20"));
}

TEST(CardScannerConfiguration, MessagesAndOverrides)
{
    // The size, the first and the last entry together pin the list: a new message has to be added
    // to allCases() as well, and this number raised with it.
    EXPECT_EQ(ScannerMessages::allCases().size(), 36u);
    EXPECT_EQ(ScannerMessages::allCases().front(), ScannerMessage::ready);
    EXPECT_EQ(ScannerMessages::allCases().back(), ScannerMessage::expiryDetected);
    for (ScannerMessage m : ScannerMessages::allCases()) {
        // The raw value has to lead back to the same message. Two messages sharing one raw value
        // would fail here, since the lookup can return just one of them.
        EXPECT_EQ(ScannerMessages::fromRawValue(ScannerMessages::rawValue(m)), m);
        EXPECT_FALSE(ScannerMessages::defaultText(m).isEmpty());
    }
    EXPECT_EQ(ScannerMessages::fromRawValue(u"expiryPrefix"), ScannerMessage::expiryPrefix);
    // Raw values match by exact case: a capital E is enough to find nothing. The brands below
    // follow the same rule, with "amex" found and "Visa" not.
    EXPECT_EQ(ScannerMessages::fromRawValue(u"ExpiryPrefix"), std::nullopt);
    EXPECT_EQ(ScannerMessages::defaultText(ScannerMessage::permissionDenied),
              QStringLiteral("Camera permission denied. Enter details manually or enable it in Settings."));
    EXPECT_EQ(ScannerMessages::defaultText(ScannerMessage::partialPrefix), QStringLiteral("Part captured:"));

    CardScannerConfiguration c;
    c.messages[ScannerMessage::partialPrefix] = QString();
    // An empty override is still an override: text() gives the empty string and doesn't fall back
    // to "Part captured:". That lets a host silence a message. The title, which has no entry in
    // the map, still gets its default.
    EXPECT_EQ(c.text(ScannerMessage::partialPrefix), QString());
    EXPECT_EQ(c.text(ScannerMessage::title), QStringLiteral("Scan card"));
    EXPECT_EQ(CardBrands::fromRawValue(u"amex"), CardBrand::amex);
    EXPECT_EQ(CardBrands::fromRawValue(u"Visa"), std::nullopt);
}

TEST(CardTextExtraction, NumbersBrandsAndRows)
{
    const QString amex = QStringLiteral("378282246310005");
    // Sixteen digits that pass Luhn, so nothing but the brand can be the reason for a refusal. The
    // fifteen given digits add up to 23 under Luhn, so withCheckDigit appends a 7 to reach 30.
    const QString noBrand = withCheckDigit(QStringLiteral("601111111111111"));
    // One digit too many for a Visa number, but valid under Luhn: the sixteen digits add up to 64
    // and the check digit is 6. It shows that the brand depends on the length and not on the
    // leading 4 alone.
    const QString seventeen = withCheckDigit(QStringLiteral("4242424242424242"));
    QString wrongLast = visa;
    // The Luhn sum of the good number is 80; a last digit of 3 in place of 2 makes it 81, which
    // isn't a multiple of ten.
    wrongLast[15] = u'3';

    const auto visaOnly = [] {
        ValidationOptions o;
        o.supportedBrands = {CardBrand::visa};
        return o;
    }();
    // "number" is what the extractor accepts, "digits" the run it looked at, which stays filled
    // when the number is refused. A run of an implausible length, such as 12 or 20 digits, leaves
    // both empty and raises neither flag. Boxes are 0.05 high: tops 0.02 apart still make one row,
    // 0.03 apart no longer do. In "run takes in the month" the slash ends the run, so 16 digits
    // and "12" make 18 digits, which fail Luhn.
    const struct {
        const char* name;
        std::vector<OCRLine> lines;
        ValidationOptions options;
        std::optional<QString> number;
        std::optional<QString> digits;
        bool unsupported;
        bool invalid;
    } cases[] = {
        {"grouped visa", {line(grouped(visa))}, {}, visa, visa, false, false},
        {"split boxes one row",
         {line("4242 4242", 0.50, 0.1), line("4242 4242", 0.52, 0.5)},
         {},
         visa,
         visa,
         false,
         false},
        {"split boxes two rows",
         {line("4242 4242", 0.50, 0.1), line("4242 4242", 0.53, 0.5)},
         {},
         std::nullopt,
         std::nullopt,
         false,
         false},
        {"luhn failure", {line(grouped(wrongLast))}, {}, std::nullopt, wrongLast, false, true},
        {"no brand", {line(noBrand)}, {}, std::nullopt, noBrand, true, false},
        {"brand not supported", {line(amex)}, visaOnly, std::nullopt, amex, true, false},
        {"amex", {line("3782 822463 10005")}, {}, amex, amex, false, false},
        {"seventeen digits", {line(seventeen)}, {}, std::nullopt, seventeen, true, false},
        {"twenty digits", {line(QString(20, u'4'))}, {}, std::nullopt, std::nullopt, false, false},
        {"twelve digits", {line(QStringLiteral("424242424242"))}, {}, std::nullopt, std::nullopt, false, false},
        {"run takes in the month", {line(grouped(visa) + " 12/27")}, {}, std::nullopt, visa + "12", false, true},
        {"hyphens", {line("4242-4242-4242-4242")}, {}, visa, visa, false, false},
        {"arabic-indic digits",
         {line(QStringLiteral("٤٢٤٢ ٤٢٤٢ ٤٢٤٢ ٤٢٤٢"))},
         {},
         std::nullopt,
         std::nullopt,
         false,
         false},
        {"no lines", {}, {}, std::nullopt, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        const CardTextExtraction x = extract(c.lines, c.options);
        EXPECT_EQ(x.number, c.number) << c.name;
        EXPECT_EQ(x.digits, c.digits) << c.name;
        EXPECT_EQ(x.unsupportedBrand, c.unsupported) << c.name;
        EXPECT_EQ(x.invalidNumber, c.invalid) << c.name;
        // hasText depends on there being lines, not on a number being found, so the refused cases
        // still report text.
        EXPECT_EQ(x.hasText, !c.lines.empty()) << c.name;
    }
    EXPECT_EQ(CardBrands::detect(visa), CardBrand::visa);
    EXPECT_EQ(CardBrands::detect(u"5555555555554444"), CardBrand::mastercard);
    EXPECT_EQ(CardBrands::detect(u"2221000000000009"), CardBrand::mastercard);
    // Mastercard's range of numbers starting with 2 runs from 2221 to 2720, so this is the first
    // prefix past its end, as the line above has the first one inside it.
    EXPECT_EQ(CardBrands::detect(u"2721000000000009"), std::nullopt);
    // Thirteen characters would be long enough, but one of them is a letter: plausible length
    // means digits only. The next line has thirteen real digits, the shortest run these tests
    // accept.
    EXPECT_FALSE(hasPlausibleLength(u"12a4567890123"));
    EXPECT_TRUE(hasPlausibleLength(u"4242424242424"));
    EXPECT_FALSE(luhnValid(u"4242x"));

    // Two different valid numbers: nothing is read, not even an expiry.
    const CardTextExtraction two = extract({line(grouped(visa)), line("4111 1111 1111 1111", 0.7), line("12/27", 0.8)});
    EXPECT_EQ(two.number, std::nullopt);
    // The first number is still reported as the digits seen, although the frame as a whole is
    // refused.
    EXPECT_EQ(two.digits, visa);
    EXPECT_TRUE(two.invalidNumber);
    // 12/27 would be a good date on its own. It's withheld because it can't be told which of the
    // two cards it belongs to.
    EXPECT_FALSE(two.expiry || two.expiryPreview);
    EXPECT_EQ(two.expiryIssue, ExpiryIssue::none);
}

TEST(CardTextExtraction, ExpiryFormsCenturyRuleAndChoice)
{
    // A card is good through its printed month, so in June 2025 06/25 passes and 05/25 is expired.
    // The century of a two-digit year depends on the current one: in 2085, "05" is read as 2105,
    // twenty years ahead, while "25" stays 2025 and is expired instead of being taken for 2125.
    // Four digits in a row count as a date only after a label, and a spaced "06 27" that follows
    // other digits needs one too.
    const struct {
        const char* name;
        std::vector<OCRLine> lines;
        YearMonth now;
        ExpiredCardPolicy policy;
        std::optional<QString> expiry;
        std::optional<QString> preview;
        ExpiryIssue issue;
    } cases[] = {
        {"this month", {line("06/25")}, {2025, 6}, ExpiredCardPolicy::reject, "06/25", "06/25", ExpiryIssue::none},
        {"last month",
         {line("05/25")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         "05/25",
         ExpiryIssue::expired},
        {"last month kept",
         {line("05/25")},
         {2025, 6},
         ExpiredCardPolicy::returnForReview,
         "05/25",
         "05/25",
         ExpiryIssue::none},
        {"month 13",
         {line("13/26")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         "13/26",
         ExpiryIssue::invalid},
        {"four-digit year",
         {line("3/2027")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         "03/27",
         "03/27",
         ExpiryIssue::none},
        {"21 years ahead",
         {line("06/2046")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         "06/46",
         ExpiryIssue::invalid},
        {"next century", {line("05/05")}, {2085, 6}, ExpiredCardPolicy::reject, "05/05", "05/05", ExpiryIssue::none},
        {"late century past",
         {line("05/25")},
         {2085, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         "05/25",
         ExpiryIssue::expired},
        {"late century same",
         {line("05/90")},
         {2085, 6},
         ExpiredCardPolicy::reject,
         "05/90",
         "05/90",
         ExpiryIssue::none},
        {"dot and spaces",
         {line("12 . 27")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         "12/27",
         "12/27",
         ExpiryIssue::none},
        {"compact labelled",
         {line("VALID THRU 0627")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         "06/27",
         "06/27",
         ExpiryIssue::none},
        {"compact unlabelled",
         {line("0627")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         std::nullopt,
         ExpiryIssue::none},
        {"spaced unlabelled",
         {line("06 27")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         "06/27",
         "06/27",
         ExpiryIssue::none},
        {"spaced after reference",
         {line("1234567 06 27")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         std::nullopt,
         ExpiryIssue::none},
        {"spaced labelled",
         {line("ref 1234567 exp 06 27")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         "06/27",
         "06/27",
         ExpiryIssue::none},
        {"only rejected keeps first preview",
         {line("13/26 05/24")},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         "13/26",
         ExpiryIssue::expired},
        {"no number every distance zero",
         {line("12/27", 0.2), line("11/26", 0.8)},
         {2025, 6},
         ExpiredCardPolicy::reject,
         std::nullopt,
         "12/27",
         ExpiryIssue::ambiguous},
        {"same value from a line and its row",
         {line("GOOD", 0.5, 0.1), line("12/27", 0.51, 0.4)},
         {2025, 6},
         ExpiredCardPolicy::reject,
         "12/27",
         "12/27",
         ExpiryIssue::none},
    };
    // The preview and the issue may come from different dates. For "13/26 05/24" the preview is
    // the first date read, 13/26, while the issue is that of the second, since expired outranks
    // invalid. A date found both in a line and in the row merged from it is one value, not two
    // rivals.
    for (const auto& c : cases) {
        ValidationOptions options;
        options.expiredCardPolicy = c.policy;
        const CardTextExtraction x = extract(c.lines, options, c.now);
        EXPECT_EQ(x.expiry, c.expiry) << c.name;
        EXPECT_EQ(x.expiryPreview, c.preview) << c.name;
        EXPECT_EQ(x.expiryIssue, c.issue) << c.name;
    }
    ValidationOptions moreYears;
    moreYears.maximumFutureYears = 21;
    // The same text is refused as invalid in the table above. Only the limit differs: 2046 is 21
    // years after 2025, and exactly at the limit is still allowed.
    EXPECT_EQ(extract({line("06/2046")}, moreYears).expiry, QStringLiteral("06/46"));

    // With a number: labelled beats nearer, and close unlabelled rivals are ambiguous.
    const OCRLine number = line(grouped(visa), 0.5);
    // The labelled date lies 0.4 below the number and the unlabelled one just 0.05, and still the
    // label decides.
    EXPECT_EQ(extract({number, line("EXP 12/27", 0.9), line("11/26", 0.55)}).expiry, QStringLiteral("12/27"));
    const CardTextExtraction close = extract({number, line("12/27", 0.60), line("11/26", 0.63)});
    // The dates lie 0.10 and 0.13 below the number. A lead of 0.03 is too small to choose by, so
    // there's no expiry at all.
    EXPECT_EQ(close.expiry, std::nullopt);
    EXPECT_EQ(close.expiryIssue, ExpiryIssue::ambiguous);
    // Here the distances are 0.10 and 0.15, and a lead of 0.05 is enough for the nearer date to
    // win.
    EXPECT_EQ(extract({number, line("12/27", 0.60), line("11/26", 0.65)}).expiry, QStringLiteral("12/27"));
}

TEST(CardTextExtraction, HostileFramesStayBounded)
{
    // Ten thousand lines on one row, each long: only the first lines and characters count.
    std::vector<OCRLine> lines;
    for (int i = 0; i < 10000; ++i)
        lines.push_back(line(QString(500, QChar(u'0' + i % 10)) + QStringLiteral(" 12/27"), 0.5, i / 10000.0));
    QElapsedTimer timer;
    timer.start();
    const auto rows = CardTextExtractor::mergedRows(lines);
    // The number of rows follows from maximumLines and not from the ten thousand lines given, so
    // the work for a frame has a ceiling whatever the recogniser returns.
    EXPECT_EQ(rows.size(), size_t(2 * CardTextExtractor::maximumLines));
    for (const OCRLine& row : rows)
        EXPECT_LE(row.text.size(), CardTextExtractor::maximumLines * (CardTextExtractor::maximumLineLength + 1));
    // extract() and the tracker get the uncut lines, not the rows made above, so each has to apply
    // the limits by itself.
    const CardTextExtraction x = extract(lines);
    EXPECT_TRUE(x.hasText);
    EXPECT_FALSE(x.number);
    PartialPANTracker tracker({}, {});
    EXPECT_FALSE(tracker.observe(lines, 1));
    // A minute is far more than the work needs. It's there to catch a cost that grows with the
    // square of the input, not to measure speed, so slow machines don't fail it.
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST(PartialPANTracker, StitchesReliableFragmentsOnce)
{
    // A number without repeats, so only the intended overlaps exist.
    const QString number = QStringLiteral("4539148803436467");
    // Twelve leading and ten trailing digits of a sixteen-digit number share 12 + 10 - 16 = 6
    // digits, here 880343. That is just enough for the default options to join them.
    const QString first12 = number.left(12);
    const QString last10 = number.right(10);
    const std::vector<OCRLine> frame{line(grouped(first12), 0.3), line(last10, 0.7)};

    PartialPANTracker tracker({}, {});
    // Both halves are there and overlap, but one sighting isn't enough: a number is given only
    // once its fragments have been read in a second frame.
    EXPECT_EQ(tracker.observe(frame, 10), std::nullopt);
    // The longest fragment is the one offered for display, twelve digits against ten.
    EXPECT_EQ(tracker.bestFragment(), first12);
    // Fragments are kept by their bare digits, so the spaces that grouped() put into the line
    // don't make a different key.
    EXPECT_EQ(tracker.seen().at(first12), 1);
    EXPECT_EQ(tracker.observe(frame, 10.3), number);

    // One frame with each fragment on several lines still counts once.
    PartialPANTracker once({}, {});
    // Reads are counted per frame and not per line. If the repeats counted, this single frame
    // would give each fragment two reads and the number would be confirmed at once.
    EXPECT_EQ(once.observe({line(first12, 0.1), line(first12, 0.4), line(last10, 0.7), line(last10, 0.9)}, 1),
              std::nullopt);
    EXPECT_EQ(once.seen().at(first12), 1);

    // Too old: the tracker starts over.
    PartialPANTracker stale({}, {});
    stale.observe(frame, 10);
    EXPECT_EQ(stale.observe(frame, 15.1), std::nullopt);
    // The frames are 5.1 seconds apart, so the earlier read is forgotten: the count is 1 again and
    // not 2, and the second frame can't complete the number.
    EXPECT_EQ(stale.seen().at(first12), 1);

    // A shared run of five digits is too short.
    const QString last9 = number.right(9);
    PartialPANTracker shortOverlap({}, {});
    const std::vector<OCRLine> five{line(first12), line(last9, 0.8)};
    // Proves the setup before it's used: 12 + 9 - 16 = 5 shared digits. Without this, a slip in
    // the fixture could give the expected nullopt for the wrong reason.
    ASSERT_EQ(QStringView(first12).right(5), QStringView(last9).left(5));
    shortOverlap.observe(five, 1);
    EXPECT_EQ(shortOverlap.observe(five, 1.2), std::nullopt);

    // Fragments age out one by one; a frame without fragments still ages them.
    PartialPANTracker ageing({}, {});
    ageing.observe({line(QStringLiteral("11112222"))}, 1);
    ageing.observe({line(QStringLiteral("33334444"))}, 5.0);
    // Frames come 4.0 and 1.2 seconds apart, close enough that the tracker doesn't start over. The
    // first fragment goes because it is itself 5.2 seconds old by now; the second, 1.2 seconds
    // old, stays.
    ageing.observe({line(QStringLiteral("no digits"))}, 6.2);
    EXPECT_EQ(ageing.seen().count(QStringLiteral("11112222")), 0u);
    EXPECT_EQ(ageing.seen().count(QStringLiteral("33334444")), 1u);
    EXPECT_EQ(ageing.bestFragment(), QStringLiteral("33334444"));

    // Runs of 7 and 15 digits are no fragments; 8 is.
    PartialPANTracker lengths({}, {});
    lengths.observe(
        {line(QStringLiteral("1234567")), line(QString(15, u'1'), 0.2), line(QStringLiteral("12345678"), 0.8)}, 1);
    EXPECT_EQ(lengths.seen().size(), 1u);

    PartialNumberOptions off;
    off.enabled = false;
    PartialPANTracker disabled(off, {});
    EXPECT_EQ(disabled.observe(frame, 1), std::nullopt);
    // Switched off, the tracker doesn't even collect: the same frame gives an enabled tracker a
    // best fragment after one read.
    EXPECT_EQ(disabled.bestFragment(), std::nullopt);
}

TEST(PartialPANTracker, TooManyFragmentsOrDisagreementGiveNone)
{
    PartialPANTracker crowded({}, {});
    std::vector<OCRLine> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(line(QString(8, QChar(u'0' + i % 10)) + QString::number(i), 0.05 * (i + 1)));
    crowded.observe(eleven, 1);
    // The count appended after the eight equal digits keeps the texts apart: 0 and 10 both start
    // with eight zeros, but end in "0" and "10". Eleven fragments are still within the limit,
    // which the next frame needs as its starting point.
    ASSERT_EQ(crowded.seen().size(), 11u);
    EXPECT_EQ(crowded.observe({line(QStringLiteral("98765432")), line(QStringLiteral("87654321"), 0.9)}, 1.1),
              std::nullopt);
    // Two more fragments would make thirteen. Past the limit everything is dropped, the new ones
    // included, instead of the oldest making room: so many different runs say that the text isn't
    // one card.
    EXPECT_TRUE(crowded.seen().empty());

    // Two pairs that stitch into different valid numbers.
    const QString other = QStringLiteral("4111111111111111");
    PartialPANTracker rivals({}, {});
    const std::vector<OCRLine> both{line(visa.left(12), 0.1), line(visa.right(10), 0.3), line(other.left(12), 0.6),
                                    line(other.right(10), 0.9)};
    rivals.observe(both, 1);
    // By the second frame each pair has the reads it needs, and each joins into a valid Visa
    // number. With two answers the tracker gives none, instead of the one it happened to find
    // first.
    EXPECT_EQ(rivals.observe(both, 1.2), std::nullopt);

    // A stitch outside the supported brands is none.
    ValidationOptions mastercardOnly;
    mastercardOnly.supportedBrands = {CardBrand::mastercard};
    PartialPANTracker unsupported({}, mastercardOnly);
    const std::vector<OCRLine> frame{line(visa.left(12)), line(visa.right(10), 0.8)};
    unsupported.observe(frame, 1);
    // The halves fit and the joined number passes Luhn, but it's a Visa number and only Mastercard
    // is allowed. The tracker applies the validation options to what it joins, as the extractor
    // does to what it reads.
    EXPECT_EQ(unsupported.observe(frame, 1.2), std::nullopt);
}
