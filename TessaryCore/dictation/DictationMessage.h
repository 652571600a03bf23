#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// The helper's live-browser window request: the page, the API host it talks to, the session token.
struct DesktopBrowserRequestWire {
    QUrl pageURL;
    QString apiHost;
    QString token;
    bool operator==(const DesktopBrowserRequestWire&) const = default;

    QByteArray toJson() const;
    static std::optional<DesktopBrowserRequestWire> fromJson(const QByteArray& bytes);

    // The cookie that signs the page in, or none when the page may not be shown: https with no
    // port or user info, a known web host paired with its own API host, "/browser/<uuid>" with
    // exactly "embedded=1", and a token. Both programs check every request with it.
    std::optional<QNetworkCookie> sessionCookie() const;
};

// What the dictation helper reports about its permissions and shortcut.
struct DictationPermissionSnapshot {
    enum class Microphone { notRequested, allowed, denied, restricted, unknown };
    enum class Shortcut { disabled, needsAccessibility, ready, failed };
    enum class Trigger { globe, rightOption, controlOption };

    Microphone microphone = Microphone::unknown;
    bool accessibility = false;
    Shortcut shortcut = Shortcut::disabled;
    Trigger trigger = Trigger::globe;
    bool operator==(const DictationPermissionSnapshot&) const = default;

    static QString name(Microphone value);
    static QString name(Shortcut value);
    static QString name(Trigger value);
};

enum class DictationMetric {
    recordingStarted,
    transcriptionStarted,
    transcriptionCompleted,
    insertionPasteVerified,
    insertionUnverified,
    insertionBlocked,
    copied,
    retried,
    cancelled,
    failed,
    setupOpened,
    setupEnabled,
    setupCompleted,
    microphoneAllowed,
    accessibilityAllowed,
    shortcutChanged,
    permissionStateChanged
};
QString dictationMetricName(DictationMetric metric);

// One message between the application and its dictation helper. The one codec both programs
// compile: a CBOR map with the wire keys, length-prefixed on the helper channel.
struct DictationMessage {
    enum class Operation {
        discardResult,
        connect,
        begin,
        transcribe,
        finished,
        cancel,
        settings,
        response,
        telemetry,
        setEnabled,
        setLaunchAtLogin,
        openBrowser,
        closeBrowser,
        browserClosed,
        toggle // from `quibb-dictation --toggle`: start or stop a hands-free take
    };

    static constexpr qsizetype maxBrowserBytes = 16'384;
    static constexpr qsizetype maxAudioBytes = 20'971'520;
    static constexpr double maxElapsedMS = 3'600'000;

    Operation operation = Operation::response;
    QString id;
    std::optional<QByteArray> browser{}; // the JSON of a DesktopBrowserRequestWire
    std::optional<QByteArray> audio{};
    std::optional<QString> text{};
    std::optional<QString> error{};
    bool allowed = false;
    bool launchAtLogin = false;
    bool setupComplete = false;
    std::optional<DictationMetric> metric{};
    double elapsedMS = 0;
    std::optional<DictationPermissionSnapshot> permissions{};

    bool operator==(const DictationMessage&) const = default;

    static QString operationName(Operation operation);

    QCborMap encode() const;
    // None when the map breaks the format: no or an unknown operation, an oversized or invalid
    // "browser", oversized "audio", a value of the wrong type.
    static std::optional<DictationMessage> decode(const QCborMap& wire);

    // A "response" with only an error.
    static DictationMessage failure(const QString& error);
};

// One frame of the helper channel: a numbered request, or the answer to one.
struct DictationFrame {
    // The largest frame: the largest audio and browser request with room for the rest.
    static constexpr qsizetype maxBytes = DictationMessage::maxAudioBytes + DictationMessage::maxBrowserBytes + 65'536;

    quint64 serial = 0;
    std::optional<quint64> replyTo{};
    DictationMessage message;

    // A 4-byte big-endian length and the CBOR of the frame.
    QByteArray toBytes() const;
};

// Splits a byte stream into frames. A length over the limit, or a frame that does not decode,
// breaks the stream for good: the channel is to be closed.
class DictationFrameReader {
public:
    enum class Status { needMore, frame, broken };

    void append(const QByteArray& bytes) { buffer_.append(bytes); }
    // The next whole frame, if any.
    Status next(DictationFrame& out);
    bool broken() const { return broken_; }
    // Bytes held of frames not yet whole.
    qsizetype buffered() const { return buffer_.size() - start_; }
    // Bytes still missing from the frame begun (at least one when nothing is held).
    qsizetype missing() const;

private:
    QByteArray buffer_;
    qsizetype start_ = 0; // where the next frame begins: taken frames are dropped in one go
    bool broken_ = false;
};

} // namespace tessary
