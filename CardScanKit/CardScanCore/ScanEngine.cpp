/*
 * Runs the scan as a state machine driven from two sides: process for each frame and tick for the
 * passing of time. A frame's number comes from the extracted text or from the tracker, is counted
 * until it is confirmed, and then waits for an expiry counted in the same way. The finish method
 * turns the pair into a pending result, and tick delivers it when its time has come. Once an
 * outcome is set, further frames and ticks change nothing until reset clears it.
 */
#include "CardScanKit/CardScanCore/ScanEngine.h"

namespace tessary {

namespace {

// Runs inside the initialiser list, so a bad configuration throws before any member is built from
// it.
const CardScannerConfiguration& validated(const CardScannerConfiguration& configuration)
{
    configuration.validate();
    return configuration;
}

} // namespace

ScanEngine::ScanEngine(CardScannerConfiguration configuration, Validator validator)
    : config_(validated(configuration)), validator_(std::move(validator)), tracker_(config_.partial, config_.validation)
{
}

std::optional<QString> ScanEngine::formatNumber(const QString& digits) const
{
    const qsizetype n = digits.size();
    switch (config_.appearance.numberDisplay) {
    case NumberDisplay::full: {
        QString out;
        for (qsizetype i = 0; i < n; ++i) {
            // Fifteen digits split 4-6-5 and other lengths into fours from the left: 16 digits
            // give 4-4-4-4 and 19 give 4-4-4-4-3.
            const bool gap = n == 15 ? (i == 4 || i == 10) : (i == 4 || i == 8 || i == 12 || i == 16);
            if (gap)
                out += u' ';
            out += digits[i];
        }
        return out;
    }
    // One bullet for each digit before the last four, so 16 digits show 12 bullets. The floor of 0
    // covers input shorter than four digits.
    case NumberDisplay::masked: return QString(std::max<qsizetype>(n - 4, 0), QChar(0x2022)) + digits.right(4);
    case NumberDisplay::lastFour: return digits.right(4);
    case NumberDisplay::hidden: break;
    }
    return std::nullopt;
}

void ScanEngine::process(const std::vector<OCRLine>& lines, YearMonth today, double now)
{
    if (outcome_ || pending_)
        return;
    const ValidationOptions& validation = config_.validation;
    CardTextExtraction x = CardTextExtractor::extract(lines, validation, today);
    std::optional<QString> n = x.number;
    std::optional<QString> d = x.digits;

    // A different number cancels even a confirmed one, together with its expiry, so the old expiry
    // is not paired with the new number.
    if (n && number_ != n) {
        number_ = n;
        numberReads_ = 0;
        firstNumber_ = now;
        confirmedAt_.reset();
        expiry_.reset();
        expiryReads_ = 0;
        tracker_.reset();
    }
    if (!n) {
        // Fifteen digits or more lie past the tracker's fragment range, so the fragments held are
        // dropped and not joined with them.
        if (d && d->size() >= 15)
            tracker_.reset();
        if (!confirmedAt_ && (!d || d->size() <= 14)) {
            if (const auto stitched = tracker_.observe(lines, now)) {
                n = stitched;
                d = stitched;
                // These flags describe the text as extracted. Left set, they would put a warning
                // over a number that has passed the tracker's own checks.
                x.unsupportedBrand = false;
                x.invalidNumber = false;
            }
        }
    }

    if (d) {
        state_.numberPreview = formatNumber(*d);
        lastNumberPreview_ = now;
    } else if (!number_ && config_.partial.previewVisible && tracker_.bestFragment()) {
        if (const auto shown = formatNumber(*tracker_.bestFragment())) {
            state_.numberPreview = text(ScannerMessage::partialPrefix) + u' ' + *shown + QChar(0x2026);
            lastNumberPreview_ = now;
        }
    }

    const bool expiryWanted = validation.expiryRequirement != ExpiryRequirement::disabled;
    if (expiryWanted && x.expiryPreview) {
        state_.expiryPreview = x.expiryPreview;
        state_.expiryPreviewInvalid = x.expiryIssue != ExpiryIssue::none;
        lastExpiryPreview_ = now;
    }

    if (n) {
        // Reads must follow each other within the confirmation window; after a longer gap the
        // count starts again with this read. A confirmed number is exempt from the gap rule.
        if (!number_ || *number_ != *n || (!confirmedAt_ && now - lastNumber_ > config_.timing.confirmationWindow)) {
            number_ = n;
            numberReads_ = 0;
            firstNumber_ = now;
            expiry_.reset();
            expiryReads_ = 0;
        }
        ++numberReads_;
        lastNumber_ = now;
        // Both conditions must hold. With 3 reads and 0.5 s configured, three reads within 0.2 s
        // do not confirm, but a fourth at 0.5 s does.
        if (numberReads_ >= config_.recognition.numberConfirmationReads
            && now - firstNumber_ >= config_.timing.minimumStableDuration && !confirmedAt_) {
            confirmedAt_ = now;
        }
    }

    if (expiryWanted && number_) {
        if (x.expiry) {
            const QString& e = *x.expiry;
            // A read extends the run when it has the same text and comes within the window;
            // otherwise it is the first of a new run.
            expiryReads_ =
                (expiry_ == e && now - lastExpiry_ <= config_.timing.confirmationWindow) ? expiryReads_ + 1 : 1;
            expiry_ = e;
            lastExpiry_ = now;
            // The same century rule as the extraction, so an expiry it accepted is not read as past.
            const int month = e.left(2).toInt();
            const int year = expiryFullYear(e.mid(3, 2).toInt(), today.year);
            // A card is good through its printed month: when today is April 2027, 04/27 is still
            // accepted and 03/27 counts as expired.
            expired_ = year < today.year || (year == today.year && month < today.month);
            state_.expiryPreviewInvalid = expired_;
        } else if (x.expiryIssue != ExpiryIssue::none) {
            // A rejected expiry breaks the run at once, while a frame with no expiry at all leaves
            // it alone until the reset delay has passed.
            expiry_.reset();
            expiryReads_ = 0;
        } else if (now - lastExpiry_ > config_.timing.candidateResetDelay) {
            expiry_.reset();
            expiryReads_ = 0;
        }
    }

    const bool unconfirmed = !confirmedAt_;
    const bool fragment = tracker_.bestFragment().has_value();
    // The first match wins, so warnings come before progress messages. An invalid number is not
    // reported while a fragment is held, because the digits may be just a part of a number.
    if (x.unsupportedBrand) {
        setMessage(ScannerMessage::unsupportedBrand, true, now);
    } else if (x.invalidNumber && !fragment) {
        setMessage(ScannerMessage::invalidNumber, true, now);
    } else if (expiryWanted && x.expiryIssue == ExpiryIssue::expired) {
        setMessage(ScannerMessage::expired, true, now);
    } else if (expiryWanted && x.expiryIssue == ExpiryIssue::ambiguous) {
        setMessage(ScannerMessage::ambiguousExpiry, true, now);
    } else if (expiryWanted && x.expiryIssue == ExpiryIssue::invalid) {
        setMessage(ScannerMessage::invalidExpiry, true, now);
    } else if (unconfirmed && number_) {
        setMessage(ScannerMessage::confirmingNumber, false, now);
    } else if (unconfirmed && fragment) {
        setMessage(ScannerMessage::partialNumber, false, now);
    } else if (unconfirmed) {
        setMessage(x.hasText ? ScannerMessage::noNumber : ScannerMessage::noText, false, now);
    } else {
        setMessage(expiry_ ? ScannerMessage::confirmingExpiry : ScannerMessage::lookingForExpiry, false, now);
    }

    if (confirmedAt_) {
        if (!expiryWanted)
            finish(std::nullopt, now);
        else if (expiry_ && expiryReads_ >= config_.recognition.expiryConfirmationReads)
            finish(expiry_, now);
    }
    tick(now);
}

void ScanEngine::setMessage(ScannerMessage message, bool warning, double now)
{
    if (outcome_)
        return;
    if (warning) {
        // Repeating the warning already shown does not extend its time. Until that time is over,
        // progress messages are held back.
        if (message != state_.message)
            warningUntil_ = now + config_.timing.warningDisplayDuration;
        state_.message = message;
        state_.warningVisible = true;
        return;
    }
    if (warningUntil_ > now)
        return;
    state_.message = message;
    state_.warningVisible = false;
}

void ScanEngine::finish(std::optional<QString> expiry, double now)
{
    if (pending_ || !number_)
        return;
    const CardValidationStatus status =
        expiry && expired_ ? CardValidationStatus::expiredRequiresReview : CardValidationStatus::valid;
    CardScanResult result{status, *number_, expiry};
    if (validator_ && !validator_(result)) {
        // A refusal means reading the card from the start. The reset has to come first, as it
        // clears the message and the warning time that the next call sets.
        reset();
        setMessage(ScannerMessage::hostRejected, true, now);
        return;
    }
    pending_ = result;
    state_.numberPreview = formatNumber(*number_);
    state_.expiryPreview = expiry;
    // An expired card waits for the user in either completion mode: the return below leaves the
    // delivery time unset, so tick does not hand the result over.
    const bool review = config_.completionMode == CompletionMode::userConfirmation
                        || status == CardValidationStatus::expiredRequiresReview;
    state_.readyToConfirm = review;
    state_.message = ScannerMessage::review;
    state_.warningVisible = status == CardValidationStatus::expiredRequiresReview;
    if (review)
        return;
    state_.message = ScannerMessage::success;
    deliverAt_ = now + config_.timing.successDisplayDuration;
}

void ScanEngine::tick(double now)
{
    if (outcome_)
        return;
    // Checked before the session timeout, so a result that falls due on the same step is delivered
    // and not lost to the timeout.
    if (deliverAt_ && now >= *deliverAt_ && pending_) {
        complete(ScanOutcome::completed(*pending_));
        return;
    }
    if (config_.timing.sessionTimeout && now >= *config_.timing.sessionTimeout) {
        complete(ScanOutcome::timedOut());
        return;
    }
    if (pending_)
        return;
    if (number_ && !confirmedAt_ && now - lastNumber_ > config_.timing.candidateResetDelay) {
        number_.reset();
        numberReads_ = 0;
        expiry_.reset();
        expiryReads_ = 0;
    }
    if (confirmedAt_) {
        if (now - *confirmedAt_ >= config_.timing.confirmedNumberRetention) {
            number_.reset();
            confirmedAt_.reset();
            expiry_.reset();
            expiryReads_ = 0;
            tracker_.reset();
            state_ = ScannerState();
            return;
        }
        // A warning on screen runs its time first, so the user can read it before the missing
        // expiry is acted on.
        if (now - *confirmedAt_ >= config_.timing.expiryWaitTimeout && now >= warningUntil_) {
            switch (config_.validation.missingExpiryAction) {
            case MissingExpiryAction::returnNumber:
                // With a required expiry the number is not returned alone, and the scan goes on
                // until the retention time above clears it.
                if (config_.validation.expiryRequirement == ExpiryRequirement::optional)
                    finish(std::nullopt, now);
                break;
            case MissingExpiryAction::keepScanning: break;
            case MissingExpiryAction::timeout: complete(ScanOutcome::timedOut()); return;
            }
        }
    }
    if (now - lastNumberPreview_ > config_.timing.previewRetentionDuration)
        state_.numberPreview = confirmedAt_ && number_ ? formatNumber(*number_) : std::nullopt;
    if (now - lastExpiryPreview_ > config_.timing.expiryPreviewRetentionDuration)
        state_.expiryPreview.reset();
}

void ScanEngine::complete(ScanOutcome outcome)
{
    if (outcome_)
        return;
    outcome_ = std::move(outcome);
    // The callers in tick copied the result into the outcome, so the working copies of the card's
    // digits can be cleared here.
    pending_.reset();
    tracker_.reset();
    number_.reset();
    expiry_.reset();
    state_ = ScannerState();
}

void ScanEngine::reset()
{
    tracker_.reset();
    number_.reset();
    numberReads_ = 0;
    confirmedAt_.reset();
    expiry_.reset();
    expiryReads_ = 0;
    pending_.reset();
    deliverAt_.reset();
    expired_ = false;
    warningUntil_ = 0;
    state_ = ScannerState();
    outcome_.reset();
}

} // namespace tessary
