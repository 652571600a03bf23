#include "CardScanKit/CardScanCore/ScanEngine.h"

namespace tessary {

namespace {

const CardScannerConfiguration& validated(const CardScannerConfiguration& configuration)
{
    configuration.validate();
    return configuration;
}

} // namespace

ScanEngine::ScanEngine(CardScannerConfiguration configuration, Validator validator)
    : m_config(validated(configuration)), m_validator(std::move(validator)),
      m_tracker(m_config.partial, m_config.validation)
{
}

std::optional<QString> ScanEngine::formatNumber(const QString& digits) const
{
    const qsizetype n = digits.size();
    switch (m_config.appearance.numberDisplay) {
    case NumberDisplay::full: {
        QString out;
        for (qsizetype i = 0; i < n; ++i) {
            const bool gap = n == 15 ? (i == 4 || i == 10) : (i == 4 || i == 8 || i == 12 || i == 16);
            if (gap)
                out += u' ';
            out += digits[i];
        }
        return out;
    }
    case NumberDisplay::masked: return QString(std::max<qsizetype>(n - 4, 0), QChar(0x2022)) + digits.right(4);
    case NumberDisplay::lastFour: return digits.right(4);
    case NumberDisplay::hidden: break;
    }
    return std::nullopt;
}

void ScanEngine::process(const std::vector<OCRLine>& lines, YearMonth today, double now)
{
    if (m_outcome || m_pending)
        return;
    const ValidationOptions& validation = m_config.validation;
    CardTextExtraction x = CardTextExtractor::extract(lines, validation, today);
    std::optional<QString> n = x.number;
    std::optional<QString> d = x.digits;

    if (n && m_number != n) {
        m_number = n;
        m_numberReads = 0;
        m_firstNumber = now;
        m_confirmedAt.reset();
        m_expiry.reset();
        m_expiryReads = 0;
        m_tracker.reset();
    }
    if (!n) {
        if (d && d->size() >= 15)
            m_tracker.reset();
        if (!m_confirmedAt && (!d || d->size() <= 14)) {
            if (const auto stitched = m_tracker.observe(lines, now)) {
                n = stitched;
                d = stitched;
                x.unsupportedBrand = false;
                x.invalidNumber = false;
            }
        }
    }

    if (d) {
        m_state.numberPreview = formatNumber(*d);
        m_lastNumberPreview = now;
    } else if (!m_number && m_config.partial.previewVisible && m_tracker.bestFragment()) {
        if (const auto shown = formatNumber(*m_tracker.bestFragment())) {
            m_state.numberPreview = text(ScannerMessage::partialPrefix) + u' ' + *shown + QChar(0x2026);
            m_lastNumberPreview = now;
        }
    }

    const bool expiryWanted = validation.expiryRequirement != ExpiryRequirement::disabled;
    if (expiryWanted && x.expiryPreview) {
        m_state.expiryPreview = x.expiryPreview;
        m_state.expiryPreviewInvalid = x.expiryIssue != ExpiryIssue::none;
        m_lastExpiryPreview = now;
    }

    if (n) {
        if (!m_number || *m_number != *n
            || (!m_confirmedAt && now - m_lastNumber > m_config.timing.confirmationWindow)) {
            m_number = n;
            m_numberReads = 0;
            m_firstNumber = now;
            m_expiry.reset();
            m_expiryReads = 0;
        }
        ++m_numberReads;
        m_lastNumber = now;
        if (m_numberReads >= m_config.recognition.numberConfirmationReads
            && now - m_firstNumber >= m_config.timing.minimumStableDuration && !m_confirmedAt) {
            m_confirmedAt = now;
        }
    }

    if (expiryWanted && m_number) {
        if (x.expiry) {
            const QString& e = *x.expiry;
            m_expiryReads =
                (m_expiry == e && now - m_lastExpiry <= m_config.timing.confirmationWindow) ? m_expiryReads + 1 : 1;
            m_expiry = e;
            m_lastExpiry = now;
            // The same century rule as the extraction, so an expiry it accepted is not read as past.
            const int month = e.left(2).toInt();
            const int year = expiryFullYear(e.mid(3, 2).toInt(), today.year);
            m_expired = year < today.year || (year == today.year && month < today.month);
            m_state.expiryPreviewInvalid = m_expired;
        } else if (x.expiryIssue != ExpiryIssue::none) {
            m_expiry.reset();
            m_expiryReads = 0;
        } else if (now - m_lastExpiry > m_config.timing.candidateResetDelay) {
            m_expiry.reset();
            m_expiryReads = 0;
        }
    }

    const bool unconfirmed = !m_confirmedAt;
    const bool fragment = m_tracker.bestFragment().has_value();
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
    } else if (unconfirmed && m_number) {
        setMessage(ScannerMessage::confirmingNumber, false, now);
    } else if (unconfirmed && fragment) {
        setMessage(ScannerMessage::partialNumber, false, now);
    } else if (unconfirmed) {
        setMessage(x.hasText ? ScannerMessage::noNumber : ScannerMessage::noText, false, now);
    } else {
        setMessage(m_expiry ? ScannerMessage::confirmingExpiry : ScannerMessage::lookingForExpiry, false, now);
    }

    if (m_confirmedAt) {
        if (!expiryWanted)
            finish(std::nullopt, now);
        else if (m_expiry && m_expiryReads >= m_config.recognition.expiryConfirmationReads)
            finish(m_expiry, now);
    }
    tick(now);
}

void ScanEngine::setMessage(ScannerMessage message, bool warning, double now)
{
    if (m_outcome)
        return;
    if (warning) {
        if (message != m_state.message)
            m_warningUntil = now + m_config.timing.warningDisplayDuration;
        m_state.message = message;
        m_state.warningVisible = true;
        return;
    }
    if (m_warningUntil > now)
        return;
    m_state.message = message;
    m_state.warningVisible = false;
}

void ScanEngine::finish(std::optional<QString> expiry, double now)
{
    if (m_pending || !m_number)
        return;
    const CardValidationStatus status =
        expiry && m_expired ? CardValidationStatus::expiredRequiresReview : CardValidationStatus::valid;
    CardScanResult result{status, *m_number, expiry};
    if (m_validator && !m_validator(result)) {
        reset();
        setMessage(ScannerMessage::hostRejected, true, now);
        return;
    }
    m_pending = result;
    m_state.numberPreview = formatNumber(*m_number);
    m_state.expiryPreview = expiry;
    const bool review = m_config.completionMode == CompletionMode::userConfirmation
                        || status == CardValidationStatus::expiredRequiresReview;
    m_state.readyToConfirm = review;
    m_state.message = ScannerMessage::review;
    m_state.warningVisible = status == CardValidationStatus::expiredRequiresReview;
    if (review)
        return;
    m_state.message = ScannerMessage::success;
    m_deliverAt = now + m_config.timing.successDisplayDuration;
}

void ScanEngine::tick(double now)
{
    if (m_outcome)
        return;
    if (m_deliverAt && now >= *m_deliverAt && m_pending) {
        complete(ScanOutcome::completed(*m_pending));
        return;
    }
    if (m_config.timing.sessionTimeout && now >= *m_config.timing.sessionTimeout) {
        complete(ScanOutcome::timedOut());
        return;
    }
    if (m_pending)
        return;
    if (m_number && !m_confirmedAt && now - m_lastNumber > m_config.timing.candidateResetDelay) {
        m_number.reset();
        m_numberReads = 0;
        m_expiry.reset();
        m_expiryReads = 0;
    }
    if (m_confirmedAt) {
        if (now - *m_confirmedAt >= m_config.timing.confirmedNumberRetention) {
            m_number.reset();
            m_confirmedAt.reset();
            m_expiry.reset();
            m_expiryReads = 0;
            m_tracker.reset();
            m_state = ScannerState();
            return;
        }
        if (now - *m_confirmedAt >= m_config.timing.expiryWaitTimeout && now >= m_warningUntil) {
            switch (m_config.validation.missingExpiryAction) {
            case MissingExpiryAction::returnNumber:
                if (m_config.validation.expiryRequirement == ExpiryRequirement::optional)
                    finish(std::nullopt, now);
                break;
            case MissingExpiryAction::keepScanning: break;
            case MissingExpiryAction::timeout: complete(ScanOutcome::timedOut()); return;
            }
        }
    }
    if (now - m_lastNumberPreview > m_config.timing.previewRetentionDuration)
        m_state.numberPreview = m_confirmedAt && m_number ? formatNumber(*m_number) : std::nullopt;
    if (now - m_lastExpiryPreview > m_config.timing.expiryPreviewRetentionDuration)
        m_state.expiryPreview.reset();
}

void ScanEngine::complete(ScanOutcome outcome)
{
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    m_pending.reset();
    m_tracker.reset();
    m_number.reset();
    m_expiry.reset();
    m_state = ScannerState();
}

void ScanEngine::reset()
{
    m_tracker.reset();
    m_number.reset();
    m_numberReads = 0;
    m_confirmedAt.reset();
    m_expiry.reset();
    m_expiryReads = 0;
    m_pending.reset();
    m_deliverAt.reset();
    m_expired = false;
    m_warningUntil = 0;
    m_state = ScannerState();
    m_outcome.reset();
}

} // namespace tessary
