// The scan engine fed with frames of OCR lines and a session clock.
#include "CardScanKit/CardScanCore/ScanEngine.h"

#include "tests/cardscan/CardScanFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::grouped;
using tessary::test::line;
using tessary::test::visa;

namespace {

// The month handed in with the frames, against which an expiry is judged: 05/25 lies before it,
// 06/25 is the same month and 12/27 lies after it.
const YearMonth june2025{2025, 6};

// The lines of one frame: the grouped number, plus an expiry line when a text is given. The words
// before the date make the engine pick the expiry out of a longer line.
std::vector<OCRLine> card(const char* expiry = nullptr)
{
    std::vector<OCRLine> lines{line(grouped(visa), 0.5)};
    if (expiry)
        lines.push_back(line(QStringLiteral("VALID THRU ") + QString::fromLatin1(expiry), 0.7));
    return lines;
}

// Starts from the default configuration and applies one change. An empty std::function tests
// false, so a call without arguments gives the plain defaults.
CardScannerConfiguration configured(const std::function<void(CardScannerConfiguration&)>& change = {})
{
    CardScannerConfiguration c;
    if (change)
        change(c);
    return c;
}

} // namespace

// The number needs three equal reads: those at 1.0 and 1.25 leave it unconfirmed and the one at
// 1.5 confirms it. The expiry needs two, at 1.75 and 2.0, and the second completes the scan
// without a further tick.
TEST(ScanEngine, ConfirmsTheNumberThenTheExpiry)
{
    ScanEngine engine(configured());
    engine.process(card(), june2025, 1.0);
    EXPECT_EQ(engine.state().message, ScannerMessage::confirmingNumber);
    EXPECT_EQ(engine.state().numberPreview, QStringLiteral("4242 4242 4242 4242"));
    engine.process(card(), june2025, 1.25);
    EXPECT_FALSE(engine.confirmed());
    engine.process(card(), june2025, 1.5);
    EXPECT_TRUE(engine.confirmed());
    EXPECT_EQ(engine.state().message, ScannerMessage::lookingForExpiry);
    engine.process(card("12/27"), june2025, 1.75);
    EXPECT_EQ(engine.state().message, ScannerMessage::confirmingExpiry);
    EXPECT_EQ(engine.state().expiryPreview, QStringLiteral("12/27"));
    engine.process(card("12/27"), june2025, 2.0);
    ASSERT_TRUE(engine.outcome());
    EXPECT_EQ(*engine.outcome(), ScanOutcome::completed({CardValidationStatus::valid, visa, QStringLiteral("12/27")}));
    // Nothing changes once an outcome is set.
    engine.process(card(), june2025, 2.25);
    engine.tick(100);
    // A default state means that the message and both previews were cleared with the outcome, and
    // that the late frame and the late tick put nothing back.
    EXPECT_EQ(engine.state(), ScannerState());
}

TEST(ScanEngine, ConfirmationWindowIsInclusive)
{
    // The reads span four seconds in all, yet they confirm, because the three-second window runs
    // from the previous read and not from the first.
    ScanEngine exact(configured());
    exact.process(card(), june2025, 0);
    exact.process(card(), june2025, 1);
    exact.process(card(), june2025, 4); // exactly the window after the last read
    EXPECT_TRUE(exact.confirmed());

    ScanEngine late(configured());
    late.process(card(), june2025, 0);
    late.process(card(), june2025, 1);
    // The gap is 3.01 s, so the two earlier reads are forgotten. This read still counts as the
    // first of a new run, which is why the count ends at 1 and not at 0 or 3.
    late.process(card(), june2025, 4.01);
    EXPECT_FALSE(late.confirmed());
    EXPECT_EQ(late.numberReads(), 1);
}

TEST(ScanEngine, ExpiryDisabledMissingExpiryAndRetention)
{
    // With the expiry disabled, a line with the impossible month 13 must be ignored altogether: no
    // preview and no warning. The third number read then completes the scan at once, since there
    // is no date to wait for.
    ScanEngine disabled(configured([](auto& c) { c.validation.expiryRequirement = ExpiryRequirement::disabled; }));
    for (double t : {0.0, 0.25, 0.5}) {
        disabled.process({line(grouped(visa)), line(QStringLiteral("13/99"), 0.8)}, june2025, t);
        EXPECT_FALSE(disabled.state().expiryPreview);
        EXPECT_FALSE(disabled.state().warningVisible);
    }
    ASSERT_TRUE(disabled.outcome());
    EXPECT_EQ(disabled.outcome()->result()->expiry, std::nullopt);

    // Optional expiry, return the number: twelve seconds after confirmation it comes without one.
    ScanEngine optional(configured());
    for (double t : {0.0, 0.25, 0.5})
        optional.process(card(), june2025, t);
    ASSERT_TRUE(optional.confirmed());
    // The number was confirmed at 0.5, so the twelve seconds end at exactly 12.5. The tick at 12.5
    // makes the result pending and the next one turns it into the outcome.
    optional.tick(12.4);
    EXPECT_FALSE(optional.outcome());
    optional.tick(12.5); // finishes inside the tick
    EXPECT_TRUE(optional.pending());
    optional.tick(12.55);
    ASSERT_TRUE(optional.outcome());
    EXPECT_TRUE(optional.outcome()->result()->isExpiryMissing());

    // Required: no result; the number is dropped after the retention and the screen starts over.
    ScanEngine required(configured([](auto& c) { c.validation.expiryRequirement = ExpiryRequirement::required; }));
    // Confirmed at 0.5 as before, but waiting 29.5 s yields no pending result, because a required
    // expiry may not be left out. The number survives until 60 s after its last read, which is the
    // tick at 60.5.
    for (double t : {0.0, 0.25, 0.5})
        required.process(card(), june2025, t);
    required.tick(30);
    EXPECT_FALSE(required.pending());
    EXPECT_TRUE(required.confirmed());
    required.tick(60.5);
    EXPECT_FALSE(required.confirmed());
    EXPECT_EQ(required.state(), ScannerState());

    // Here the same twelve-second deadline ends the scan in a single tick, without the pending
    // step that a returned number goes through.
    ScanEngine timeout(configured([](auto& c) { c.validation.missingExpiryAction = MissingExpiryAction::timeout; }));
    for (double t : {0.0, 0.25, 0.5})
        timeout.process(card(), june2025, t);
    timeout.tick(12.5);
    EXPECT_EQ(timeout.outcome(), ScanOutcome::timedOut());
}

TEST(ScanEngine, ReviewSteps)
{
    // An expiry of last month, kept for review: the review step even in automatic mode.
    ScanEngine expired(
        configured([](auto& c) { c.validation.expiredCardPolicy = ExpiredCardPolicy::returnForReview; }));
    // Three reads are enough to confirm the number. The fourth frame arrives on top of that, and
    // the result must still be pending after it.
    for (double t : {0.0, 0.25, 0.5, 0.75})
        expired.process(card("05/25"), june2025, t);
    ASSERT_TRUE(expired.pending());
    EXPECT_EQ(expired.pending()->validationStatus, CardValidationStatus::expiredRequiresReview);
    EXPECT_TRUE(expired.state().readyToConfirm);
    EXPECT_TRUE(expired.state().warningVisible);
    EXPECT_EQ(expired.state().message, ScannerMessage::review);
    // This is well past both the twelve-second wait and the sixty-second retention, so neither may
    // deliver or drop a result that waits for the user.
    expired.tick(200);
    EXPECT_FALSE(expired.outcome());

    // The current month is not expired.
    ScanEngine current(configured());
    for (double t : {0.0, 0.25, 0.5, 0.75})
        current.process(card("06/25"), june2025, t);
    ASSERT_TRUE(current.outcome());
    EXPECT_EQ(current.outcome()->result()->validationStatus, CardValidationStatus::valid);

    // Read late in a century, 05/05 is 2105: accepted by the extraction and not expired here either.
    ScanEngine century(configured());
    for (double t : {0.0, 0.25, 0.5, 0.75})
        century.process(card("05/05"), {2085, 6}, t);
    // Taken as 2005, the date would be eighty years past in 2085 and the status could not be
    // valid. The result keeps the two-digit text as it was read.
    ASSERT_TRUE(century.outcome());
    EXPECT_EQ(century.outcome()->result()->validationStatus, CardValidationStatus::valid);
    EXPECT_EQ(century.outcome()->result()->expiry, QStringLiteral("05/05"));

    // In this mode a perfectly valid card is held back as well. It differs from the expired one in
    // that no warning is shown, and time alone never delivers it here.
    ScanEngine confirm(configured([](auto& c) { c.completionMode = CompletionMode::userConfirmation; }));
    for (double t : {0.0, 0.25, 0.5, 0.75})
        confirm.process(card("12/27"), june2025, t);
    ASSERT_TRUE(confirm.pending());
    EXPECT_TRUE(confirm.state().readyToConfirm);
    EXPECT_FALSE(confirm.state().warningVisible);
    confirm.tick(500);
    EXPECT_FALSE(confirm.outcome());
}

TEST(ScanEngine, ValidatorWarningsAndResets)
{
    int asked = 0;
    // Returning false rejects the result, and the comparison is false for the number being
    // scanned. The counter is captured by reference so that the test can see how often the engine
    // asks: once, although another frame with the same card follows the rejection.
    ScanEngine rejecting(configured(), [&](const CardScanResult& r) {
        ++asked;
        return r.cardNumber != visa;
    });
    for (double t : {0.0, 0.25, 0.5, 0.75})
        rejecting.process(card("12/27"), june2025, t);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(rejecting.pending());
    EXPECT_EQ(rejecting.state().message, ScannerMessage::hostRejected);
    EXPECT_TRUE(rejecting.state().warningVisible);

    // A warning repeated every frame stays; statuses return once its time is over.
    ScanEngine warned(configured());
    QString bad = visa;
    // Changing the last digit from 2 to 3 moves the Luhn sum from 80 to 81, so the number has the
    // right length but fails the check.
    bad[15] = u'3';
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5}) {
        warned.process({line(grouped(bad))}, june2025, t);
        EXPECT_EQ(warned.state().message, ScannerMessage::invalidNumber) << t;
        EXPECT_TRUE(warned.state().warningVisible) << t;
    }
    // Held until 1.6 s after it first showed.
    ScanEngine held(configured());
    // The warning starts at 0. Text without a number cannot replace it at 1.5, but can at 1.7.
    held.process({line(grouped(bad))}, june2025, 0);
    held.process({line(QStringLiteral("hello"))}, june2025, 1.5);
    EXPECT_EQ(held.state().message, ScannerMessage::invalidNumber);
    held.process({line(QStringLiteral("hello"))}, june2025, 1.7);
    EXPECT_EQ(held.state().message, ScannerMessage::noNumber);
    EXPECT_FALSE(held.state().warningVisible);
    // The last repeat was at 2.5, so a hold renewed by each repeat would last until 4.1 and this
    // check would fail. The empty frame gives noText, whereas text without digits gives noNumber.
    warned.process({}, june2025, 3.8);
    EXPECT_EQ(warned.state().message, ScannerMessage::noText);

    // A different valid number drops even a confirmed one.
    ScanEngine switching(configured());
    for (double t : {0.0, 0.25, 0.5})
        switching.process(card(), june2025, t);
    ASSERT_TRUE(switching.confirmed());
    // One read is enough to drop the old number, so digits of two cards never share a count. The
    // new number becomes the candidate but still needs its own confirmation.
    switching.process({line(QStringLiteral("4111 1111 1111 1111"))}, june2025, 0.75);
    EXPECT_FALSE(switching.confirmed());
    EXPECT_EQ(switching.candidateNumber(), QStringLiteral("4111111111111111"));

    // The session limit is reached by ticks alone, without a frame, and is inclusive: 4.9 is still
    // inside and 5 ends the scan. After an outcome, reset is what clears the engine for another
    // scan.
    ScanEngine timed(configured([](auto& c) { c.timing.sessionTimeout = 5; }));
    timed.tick(4.9);
    EXPECT_FALSE(timed.outcome());
    timed.tick(5);
    EXPECT_EQ(timed.outcome(), ScanOutcome::timedOut());
    timed.reset();
    EXPECT_FALSE(timed.outcome());
}

TEST(ScanEngine, PartialNumbersAndDisplayModes)
{
    const QString number = QStringLiteral("4539148803436467");
    // The first twelve and the last ten of sixteen digits overlap by six, 880343, which is what
    // allows the two pieces to be joined.
    const std::vector<OCRLine> fragments{line(grouped(number.left(12)), 0.3), line(number.right(10), 0.7)};
    ScanEngine engine(configured());
    engine.process(fragments, june2025, 0);
    EXPECT_EQ(engine.state().message, ScannerMessage::partialNumber);
    EXPECT_EQ(engine.state().numberPreview, QStringLiteral("Part captured: 4539 1488 0343…"));
    // One sighting of the pieces shows just a partial preview. The joined number becomes the
    // candidate when the same pieces come a second time, and it then still has to be confirmed.
    engine.process(fragments, june2025, 0.25);
    EXPECT_EQ(engine.candidateNumber(), number);
    EXPECT_EQ(engine.state().message, ScannerMessage::confirmingNumber);

    ScanEngine hidden(configured([](auto& c) { c.appearance.numberDisplay = NumberDisplay::hidden; }));
    hidden.process(fragments, june2025, 0);
    EXPECT_FALSE(hidden.state().numberPreview);
    hidden.process(card(), june2025, 0.25);
    EXPECT_FALSE(hidden.state().numberPreview);

    // Formats digits under one display mode with a throwaway engine, so no scan state can
    // influence the text.
    const auto shown = [](NumberDisplay mode, const QString& digits) {
        return ScanEngine(configured([mode](auto& c) { c.appearance.numberDisplay = mode; })).formatNumber(digits);
    };
    // Fifteen digits starting with 37 are grouped 4-6-5, and the Visa numbers in fours with any
    // remainder last: nineteen digits leave a group of three.
    EXPECT_EQ(shown(NumberDisplay::full, QStringLiteral("378282246310005")), QStringLiteral("3782 822463 10005"));
    EXPECT_EQ(shown(NumberDisplay::full, visa), QStringLiteral("4242 4242 4242 4242"));
    EXPECT_EQ(shown(NumberDisplay::full, QStringLiteral("4242424242424242424")),
              QStringLiteral("4242 4242 4242 4242 424"));
    EXPECT_EQ(shown(NumberDisplay::masked, visa), QString(12, QChar(0x2022)) + QStringLiteral("4242"));
    // Fewer than four digits are returned whole. Hidden gives no value at all, which is not the
    // same as an empty string.
    EXPECT_EQ(shown(NumberDisplay::lastFour, QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(shown(NumberDisplay::hidden, visa), std::nullopt);

    // A configuration that does not validate is refused in the constructor, so no engine exists
    // with such values.
    EXPECT_THROW(ScanEngine(configured([](auto& c) { c.appearance.guideAspectRatio = 3; })), ScannerConfigurationError);
}
