#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace tessary {

// Card brands whose numbers the scanner accepts.
enum class CardBrand { visa, mastercard, amex };

struct CardBrands {
    static constexpr std::array<CardBrand, 3> allCases{CardBrand::visa, CardBrand::mastercard, CardBrand::amex};
    static QString rawValue(CardBrand brand);
    static std::optional<CardBrand> fromRawValue(QStringView raw);
    // The first brand whose prefix and length fit the digits (Luhn is not checked here).
    static std::optional<CardBrand> detect(QStringView digits);
};

enum class ExpiryRequirement { disabled, optional, required };
enum class MissingExpiryAction { returnNumber, keepScanning, timeout };
enum class ExpiredCardPolicy { reject, returnForReview };
enum class CompletionMode { automatic, userConfirmation };
enum class NumberDisplay { full, masked, lastFour, hidden };
enum class GuideStyle { corners, outline };
enum class ControlPlacement { bottom, top };
enum class ExpiryFormat { separated, spaced, labelledCompact };
enum class RecognitionLevel { accurate, fast };
enum class CameraResolution { hd720, hd1080, high };

// The keys of every text the scanner shows or announces; a host may replace any by key.
enum class ScannerMessage {
    ready,
    confirmingNumber,
    lookingForExpiry,
    confirmingExpiry,
    partialNumber,
    noNumber,
    noText,
    invalidNumber,
    unsupportedBrand,
    invalidExpiry,
    expired,
    ambiguousExpiry,
    permissionDenied,
    cameraUnavailable,
    cameraStarting,
    torchUnavailable,
    analysisFailed,
    focusFailed,
    review,
    success,
    hostRejected,
    title,
    instructions,
    close,
    manual,
    retry,
    confirm,
    torchOn,
    torchOff,
    privacy,
    expiryPrefix,
    partialPrefix,
    zoomIn,
    zoomOut,
    numberDetected,
    expiryDetected,
};

struct ScannerMessages {
    static constexpr int count = 36;
    static const std::array<ScannerMessage, count>& allCases();
    // The case name ("expiryPrefix"); a case from exactly that text, any other is none.
    static QString rawValue(ScannerMessage message);
    static std::optional<ScannerMessage> fromRawValue(QStringView raw);
    static QString defaultText(ScannerMessage message);
};

struct ScannerControls {
    bool torchVisible = true;
    bool initialTorchEnabled = false;
    bool hideTorchWhenUnavailable = false;
    bool tapToFocusEnabled = true;
    bool focusMarkerVisible = true;
    bool manualEntryVisible = true;
    bool closeVisible = true;
    bool retryVisible = false;
    bool zoomVisible = false;
    double initialZoom = 1.0;
    bool hapticsEnabled = false;
    ControlPlacement placement = ControlPlacement::bottom;
};

struct RecognitionOptions {
    std::int64_t numberConfirmationReads = 3;
    std::int64_t expiryConfirmationReads = 2;
    float minimumConfidence = 0.0f;
    float minimumTextHeight = 0.0f; // a fraction of the image height
    RecognitionLevel level = RecognitionLevel::accurate;
    CameraResolution resolution = CameraResolution::high;
    QStringList languages{QStringLiteral("en-US")};
};

struct ValidationOptions {
    std::set<CardBrand> supportedBrands{CardBrand::visa, CardBrand::mastercard, CardBrand::amex};
    ExpiryRequirement expiryRequirement = ExpiryRequirement::optional;
    MissingExpiryAction missingExpiryAction = MissingExpiryAction::returnNumber;
    ExpiredCardPolicy expiredCardPolicy = ExpiredCardPolicy::reject;
    std::int64_t maximumFutureYears = 20;
    std::set<ExpiryFormat> expiryFormats{ExpiryFormat::separated, ExpiryFormat::spaced, ExpiryFormat::labelledCompact};
    QStringList expiryLabels{QStringLiteral("EXP"), QStringLiteral("VALID"), QStringLiteral("THRU"),
                             QStringLiteral("GOOD")};
};

// Seconds throughout.
struct ScannerTiming {
    double analysisInterval = 0.25;
    double minimumStableDuration = 0;
    double confirmationWindow = 3;
    double candidateResetDelay = 2;
    double expiryWaitTimeout = 12;
    std::optional<double> sessionTimeout{};
    double warningDisplayDuration = 1.6;
    double previewRetentionDuration = 1.0;
    double expiryPreviewRetentionDuration = 1.5;
    double focusMarkerDuration = 0.9;
    double successDisplayDuration = 0;
    double confirmedNumberRetention = 60;
};

struct PartialNumberOptions {
    bool enabled = true;
    bool previewVisible = true;
    std::int64_t readsPerFragment = 2;
    std::int64_t minimumOverlap = 6;
    double retention = 5;
    std::int64_t maxFragments = 12;
};

// Colours are 0xAARRGGBB in sRGB; sizes are points; icons are symbol names.
struct ScannerAppearance {
    std::uint32_t backgroundColor = 0xFF000000;
    std::uint32_t textColor = 0xFFFFFFFF;
    std::uint32_t guideColor = 0xFFFFD522;
    std::uint32_t warningColor = 0xFFAE2525;
    std::uint32_t successColor = 0xFF16883B;
    std::uint32_t focusColor = 0xFFFFC83D;
    std::uint32_t buttonColor = 0xFF222222;
    std::uint32_t previewColor = 0xDD000000;
    double titleSize = 20;
    double bodySize = 15;
    double buttonTextSize = 15;
    double previewSize = 17;
    double iconSize = 28;
    double buttonSize = 72;
    double spacing = 12;
    double cornerRadius = 16;
    double guideWidthFraction = 0.88;
    double guideAspectRatio = 1.5;
    double guideVerticalPosition = 0.25;
    double guideStroke = 3;
    double analysisPadding = 24;
    double shadeOpacity = 0.67;
    GuideStyle guideStyle = GuideStyle::corners;
    bool guideVisible = true;
    NumberDisplay numberDisplay = NumberDisplay::full;
    bool expiryPreviewVisible = true;
    bool privacyVisible = true;
    bool announceStatus = true;
    QString closeIcon = QStringLiteral("xmark");
    QString torchOnIcon = QStringLiteral("flashlight.on.fill");
    QString torchOffIcon = QStringLiteral("flashlight.off.fill");
    QString manualIcon = QStringLiteral("pencil");
    QString privacyIcon = QStringLiteral("shield.lefthalf.filled");
};

// A configuration that failed validation, with the message of the first check that failed.
class ScannerConfigurationError : public std::runtime_error {
public:
    explicit ScannerConfigurationError(QString message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct ScannerMessageHash {
    size_t operator()(ScannerMessage m) const noexcept { return size_t(m); }
};

// Everything a host can tune about a scan. A value: the scanner keeps its own copy.
struct CardScannerConfiguration {
    ScannerControls controls;
    RecognitionOptions recognition;
    ValidationOptions validation;
    ScannerTiming timing;
    PartialNumberOptions partial;
    ScannerAppearance appearance;
    std::unordered_map<ScannerMessage, QString, ScannerMessageHash> messages; // replacements by key
    CompletionMode completionMode = CompletionMode::automatic;

    static CardScannerConfiguration defaults() { return {}; }
    // Two confirming reads, the fast level, frames every 0.15 s.
    static CardScannerConfiguration fast();
    // Five number reads, three expiry reads, an expiry required, 0.6 s of stable reads.
    static CardScannerConfiguration strict();

    // Throws ScannerConfigurationError with the message of the first check that fails.
    void validate() const;
    // The host's replacement for the key, even an empty one, else the built-in text.
    QString text(ScannerMessage message) const;
};

} // namespace tessary
