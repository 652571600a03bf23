/*
 * Supplies the texts, presets and range checks behind a scanner's settings. One table holds the
 * name and built-in wording of the message keys, and the lookups index it by enum value or search
 * it by name. The presets start from the defaults and change a few fields; they do not validate
 * what they return, so a caller runs validate() itself. Text lookup prefers the host's replacement
 * and falls back to the table. Nothing here changes after start-up except the key list, which is
 * built on first use.
 */
#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"

#include <cmath>

namespace tessary {

namespace {

// The pointers refer to string literals, which live as long as the program. `raw` is read as
// Latin-1 and `text` as UTF-8, so only `text` may hold characters beyond Latin-1.
struct MessageRow {
    ScannerMessage message;
    const char* raw;
    const char* text;
};

// In declaration order.
constexpr MessageRow messageRows[] = {
    {ScannerMessage::ready, "ready", "Hold steady and avoid reflections."},
    {ScannerMessage::confirmingNumber, "confirmingNumber", "Card number found. Hold steady to confirm."},
    {ScannerMessage::lookingForExpiry, "lookingForExpiry", "Number confirmed. Keep the expiry date inside the frame."},
    {ScannerMessage::confirmingExpiry, "confirmingExpiry", "Expiry found. Hold steady to confirm."},
    {ScannerMessage::partialNumber, "partialNumber", "Part of the number captured. Tilt the card to reveal the rest."},
    {ScannerMessage::noNumber, "noNumber", "No valid card number yet. Hold steady and avoid reflections."},
    {ScannerMessage::noText, "noText", "No readable text yet. Move closer or improve lighting."},
    {ScannerMessage::invalidNumber, "invalidNumber",
     "Card number failed validation. Check the card or enter manually."},
    {ScannerMessage::unsupportedBrand, "unsupportedBrand", "This card type is not supported."},
    {ScannerMessage::invalidExpiry, "invalidExpiry", "Expiry date is invalid. Check the card or enter manually."},
    {ScannerMessage::expired, "expired", "This card has expired. Enter expiry manually."},
    {ScannerMessage::ambiguousExpiry, "ambiguousExpiry", "Conflicting expiry dates detected. Enter expiry manually."},
    {ScannerMessage::permissionDenied, "permissionDenied",
     "Camera permission denied. Enter details manually or enable it in Settings."},
    {ScannerMessage::cameraUnavailable, "cameraUnavailable", "Camera unavailable. Enter details manually."},
    {ScannerMessage::cameraStarting, "cameraStarting", "Camera is starting. Try the flash again in a moment."},
    {ScannerMessage::torchUnavailable, "torchUnavailable", "Flash is unavailable on this camera."},
    {ScannerMessage::analysisFailed, "analysisFailed", "Text could not be analyzed. Try more light or enter manually."},
    {ScannerMessage::focusFailed, "focusFailed", "Could not focus. Hold the card steady."},
    {ScannerMessage::review, "review", "Check the scanned details, then confirm."},
    {ScannerMessage::success, "success", "Card details scanned."},
    {ScannerMessage::hostRejected, "hostRejected", "These card details cannot be used. Try another card."},
    {ScannerMessage::title, "title", "Scan card"},
    {ScannerMessage::instructions, "instructions", "Position your card number and expiry date inside the frame."},
    {ScannerMessage::close, "close", "Close scanner"},
    {ScannerMessage::manual, "manual", "Enter details manually"},
    {ScannerMessage::retry, "retry", "Scan again"},
    {ScannerMessage::confirm, "confirm", "Use scanned details"},
    {ScannerMessage::torchOn, "torchOn", "Turn torch on"},
    {ScannerMessage::torchOff, "torchOff", "Turn torch off"},
    {ScannerMessage::privacy, "privacy", "Your card image is not saved."},
    {ScannerMessage::expiryPrefix, "expiryPrefix", "EXP"},
    {ScannerMessage::partialPrefix, "partialPrefix", "Part captured:"},
    {ScannerMessage::zoomIn, "zoomIn", "Zoom in"},
    {ScannerMessage::zoomOut, "zoomOut", "Zoom out"},
    {ScannerMessage::numberDetected, "numberDetected", "Card number detected"},
    {ScannerMessage::expiryDetected, "expiryDetected", "Expiry detected"},
};
// Checks the number of rows, not their order. A new message needs an enumerator, a row at the same
// position and a higher `count`, because the lookups use the enum value as the row index.
static_assert(std::size(messageRows) == ScannerMessages::count);

// Both ends included; not-a-number fails every range.
template <typename T>
bool within(T value, T low, T high)
{
    // Integers have no not-a-number, so the test is compiled for floating types only. All three
    // arguments must deduce the same T, which is why callers write 0.0f for float fields and name
    // std::int64_t for integer ones.
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value))
            return false;
    }
    return value >= low && value <= high;
}

} // namespace

QString CardBrands::rawValue(CardBrand brand)
{
    switch (brand) {
    case CardBrand::visa: return QStringLiteral("visa");
    case CardBrand::mastercard: return QStringLiteral("mastercard");
    // Leaves the switch for the return below, so every path returns a value while the switch still
    // names each brand.
    case CardBrand::amex: break;
    }
    return QStringLiteral("amex");
}

// Searches through rawValue, so the two directions cannot drift apart. The comparison is
// case-sensitive: "visa" is found, "Visa" gives nullopt.
std::optional<CardBrand> CardBrands::fromRawValue(QStringView raw)
{
    for (CardBrand brand : allCases)
        if (rawValue(brand) == raw)
            return brand;
    return std::nullopt;
}

const std::array<ScannerMessage, ScannerMessages::count>& ScannerMessages::allCases()
{
    // A function-local static is initialised once, even with several threads calling, so the
    // returned reference stays valid for the rest of the program.
    static const std::array<ScannerMessage, count> all = [] {
        std::array<ScannerMessage, count> out{};
        for (int i = 0; i < count; ++i)
            out[size_t(i)] = messageRows[i].message;
        return out;
    }();
    return all;
}

QString ScannerMessages::rawValue(ScannerMessage message)
{
    // `ready` reads row 0 and `expiryDetected` row 35. The index is not checked, so the argument
    // must be a declared enumerator.
    return QString::fromLatin1(messageRows[int(message)].raw);
}

std::optional<ScannerMessage> ScannerMessages::fromRawValue(QStringView raw)
{
    // Returns the row's own key rather than its index, and compares without building a QString for
    // each row.
    for (const MessageRow& row : messageRows)
        if (raw == QLatin1StringView(row.raw))
            return row.message;
    return std::nullopt;
}

QString ScannerMessages::defaultText(ScannerMessage message)
{
    return QString::fromUtf8(messageRows[int(message)].text);
}

// The base class is initialised before the member, so the text is converted for what() before it
// is moved into `message_`.
ScannerConfigurationError::ScannerConfigurationError(QString message)
    : std::runtime_error(message.toStdString()), message_(std::move(message))
{
}

// Expiry reads are not set because their default is already 2, the least that validate() accepts.
CardScannerConfiguration CardScannerConfiguration::fast()
{
    CardScannerConfiguration c;
    c.recognition.numberConfirmationReads = 2;
    c.recognition.level = RecognitionLevel::fast;
    c.timing.analysisInterval = 0.15;
    return c;
}

// Recognition level and analysis interval keep their defaults, so the extra strictness comes from
// more reads, the stable duration and the required expiry.
CardScannerConfiguration CardScannerConfiguration::strict()
{
    CardScannerConfiguration c;
    c.recognition.numberConfirmationReads = 5;
    c.recognition.expiryConfirmationReads = 3;
    c.validation.expiryRequirement = ExpiryRequirement::required;
    c.timing.minimumStableDuration = 0.6;
    return c;
}

// The checks run in order and the first failure throws, so with several bad settings only the
// earliest is reported. Colours, icon names, replacement texts and plain switches are not
// examined.
void CardScannerConfiguration::validate() const
{
    const auto check = [](bool ok, const char* message) {
        if (!ok)
            throw ScannerConfigurationError(QString::fromLatin1(message));
    };
    const RecognitionOptions& r = recognition;
    const ValidationOptions& v = validation;
    const ScannerTiming& t = timing;
    const PartialNumberOptions& p = partial;
    const ScannerAppearance& a = appearance;

    check(within<std::int64_t>(r.numberConfirmationReads, 2, 20)
              && within<std::int64_t>(r.expiryConfirmationReads, 2, 20),
          "Confirmation reads must be 2...20");
    check(within(r.minimumConfidence, 0.0f, 1.0f) && within(r.minimumTextHeight, 0.0f, 0.2f),
          "Invalid recognition threshold");
    // The list must have an entry and none may be empty; one empty entry turns the flag false for
    // good.
    bool languages = !r.languages.isEmpty();
    for (const QString& language : r.languages)
        languages = languages && !language.isEmpty();
    check(languages, "Recognition languages cannot be empty");
    // With no supported brand, CardTextExtractor::extract would refuse every number as
    // unsupported.
    check(!v.supportedBrands.empty() && within<std::int64_t>(v.maximumFutureYears, 1, 50), "Invalid validation policy");
    // Starts true, so an empty list passes, unlike the languages. An empty label is refused
    // because every text contains it, which would make extract treat each line as labelled.
    bool labels = true;
    for (const QString& label : v.expiryLabels)
        labels = labels && !label.isEmpty();
    check(!v.expiryFormats.empty() && labels, "Invalid expiry parsing options");
    check(within(t.analysisInterval, 0.0, 5.0) && within(t.minimumStableDuration, 0.0, 10.0),
          "Invalid analysis timing");
    // Zero is refused here, though the two timings above accept it.
    check(within(t.confirmationWindow, 0.1, 30.0) && within(t.candidateResetDelay, 0.1, 30.0),
          "Invalid confirmation timing");
    // An unset session timeout passes, and the short circuit keeps the optional from being read
    // while empty. A set one must be at least 1 second.
    check(within(t.expiryWaitTimeout, 0.0, 120.0) && (!t.sessionTimeout || within(*t.sessionTimeout, 1.0, 600.0)),
          "Invalid timeout");
    check(within(t.warningDisplayDuration, 0.0, 10.0) && within(t.previewRetentionDuration, 0.0, 10.0)
              && within(t.expiryPreviewRetentionDuration, 0.0, 10.0),
          "Invalid display duration");
    check(within(t.successDisplayDuration, 0.0, 5.0) && within(t.focusMarkerDuration, 0.0, 5.0)
              && within(t.confirmedNumberRetention, 1.0, 600.0),
          "Invalid retention");
    check(within<std::int64_t>(p.minimumOverlap, 6, 13) && within<std::int64_t>(p.readsPerFragment, 2, 20)
              && within<std::int64_t>(p.maxFragments, 2, 32) && within(p.retention, 0.5, 30.0),
          "Invalid fragment policy");
    check(within(controls.initialZoom, 1.0, 10.0), "Invalid zoom");
    check(within(a.guideWidthFraction, 0.4, 0.98) && within(a.guideAspectRatio, 1.0, 2.5)
              && within(a.guideVerticalPosition, 0.15, 0.6),
          "Invalid guide geometry");
    check(within(a.analysisPadding, 0.0, 40.0) && within(a.shadeOpacity, 0.0, 1.0), "Invalid guide padding");
    // The largest icon equals the smallest button, 48, so an icon is never larger than its button.
    check(within(a.iconSize, 16.0, 48.0) && within(a.buttonSize, 48.0, 96.0) && within(a.spacing, 0.0, 32.0),
          "Invalid control dimensions");
    check(within(a.cornerRadius, 0.0, 48.0) && within(a.guideStroke, 1.0, 8.0), "Invalid decoration");
    check(within(a.titleSize, 12.0, 32.0) && within(a.bodySize, 12.0, 32.0) && within(a.buttonTextSize, 12.0, 32.0)
              && within(a.previewSize, 12.0, 32.0),
          "Invalid text size");
}

QString CardScannerConfiguration::text(ScannerMessage message) const
{
    // find leaves the map untouched, which a const method needs; operator[] would insert an empty
    // text for a missing key.
    if (const auto found = messages.find(message); found != messages.end())
        return found->second;
    return ScannerMessages::defaultText(message);
}

} // namespace tessary
