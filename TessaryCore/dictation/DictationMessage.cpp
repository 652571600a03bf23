#include "TessaryCore/dictation/DictationMessage.h"

#include "TessaryCore/base/UuidText.h"

#include <QCborArray>
#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessary {

namespace {

template <typename E, size_t N>
std::optional<E> fromName(const std::array<const char*, N>& names, const QString& text)
{
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

// The web hosts whose live-browser page the helper may show, each with the API host it talks to.
constexpr std::array<std::pair<const char*, const char*>, 2> browserHosts{
    std::pair{"app.tessary.app", "api.tessary.app"}, std::pair{"staging.tessary.app", "staging-api.tessary.app"}};

constexpr std::array operationNames{"discardResult",    "connect",     "begin",        "transcribe",    "finished",
                                    "cancel",           "settings",    "response",     "telemetry",     "setEnabled",
                                    "setLaunchAtLogin", "openBrowser", "closeBrowser", "browserClosed", "toggle"};
constexpr std::array metricNames{"recording_started",
                                 "transcription_started",
                                 "transcription_completed",
                                 "insertion_paste_verified",
                                 "insertion_unverified",
                                 "insertion_blocked",
                                 "copied",
                                 "retried",
                                 "cancelled",
                                 "failed",
                                 "setup_opened",
                                 "setup_enabled",
                                 "setup_completed",
                                 "microphone_allowed",
                                 "accessibility_allowed",
                                 "shortcut_changed",
                                 "permission_state_changed"};
constexpr std::array microphoneNames{"not_requested", "allowed", "denied", "restricted", "unknown"};
constexpr std::array shortcutNames{"disabled", "needs_accessibility", "ready", "failed"};
constexpr std::array triggerNames{"globe", "rightOption", "controlOption"};

// A key that must hold a value of one type when present.
struct Reader {
    const QCborMap& map;
    bool ok = true;

    std::optional<QString> text(const char* key)
    {
        const QCborValue v = map.value(QLatin1String(key));
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isString()) {
            ok = false;
            return std::nullopt;
        }
        return v.toString();
    }
    std::optional<QByteArray> bytes(const char* key)
    {
        const QCborValue v = map.value(QLatin1String(key));
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isByteArray()) {
            ok = false;
            return std::nullopt;
        }
        return v.toByteArray();
    }
    bool flag(const char* key)
    {
        const QCborValue v = map.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            ok = false;
        return v.toBool();
    }
    std::optional<bool> optionalFlag(const char* key)
    {
        const QCborValue v = map.value(QLatin1String(key));
        if (!v.isBool())
            return std::nullopt;
        return v.toBool();
    }
};

} // namespace

QByteArray DesktopBrowserRequestWire::toJson() const
{
    return QJsonDocument(
               QJsonObject{{"pageURL", pageURL.toString(QUrl::FullyEncoded)}, {"apiHost", apiHost}, {"token", token}})
        .toJson(QJsonDocument::Compact);
}

std::optional<DesktopBrowserRequestWire> DesktopBrowserRequestWire::fromJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    if (!o.value("pageURL").isString() || !o.value("apiHost").isString() || !o.value("token").isString())
        return std::nullopt;
    const QUrl url(o.value("pageURL").toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return DesktopBrowserRequestWire{url, o.value("apiHost").toString(), o.value("token").toString()};
}

QString DictationPermissionSnapshot::name(Microphone value)
{
    return QLatin1String(microphoneNames[static_cast<size_t>(value)]);
}

QString DictationPermissionSnapshot::name(Shortcut value)
{
    return QLatin1String(shortcutNames[static_cast<size_t>(value)]);
}

QString DictationPermissionSnapshot::name(Trigger value)
{
    return QLatin1String(triggerNames[static_cast<size_t>(value)]);
}

QString dictationMetricName(DictationMetric metric)
{
    return QLatin1String(metricNames[static_cast<size_t>(metric)]);
}

QString DictationMessage::operationName(Operation operation)
{
    return QLatin1String(operationNames[static_cast<size_t>(operation)]);
}

DictationMessage DictationMessage::failure(const QString& error)
{
    DictationMessage message;
    message.error = error;
    return message;
}

QCborMap DictationMessage::encode() const
{
    QCborMap map;
    map.insert(QLatin1String("operation"), operationName(operation));
    map.insert(QLatin1String("elapsed_ms"), elapsedMS);
    map.insert(QLatin1String("id"), id);
    map.insert(QLatin1String("allowed"), allowed);
    map.insert(QLatin1String("launch_at_login"), launchAtLogin);
    map.insert(QLatin1String("setup_complete"), setupComplete);
    if (browser)
        map.insert(QLatin1String("browser"), *browser);
    if (metric)
        map.insert(QLatin1String("metric"), dictationMetricName(*metric));
    if (text)
        map.insert(QLatin1String("text"), *text);
    if (error)
        map.insert(QLatin1String("error"), *error);
    if (audio)
        map.insert(QLatin1String("audio"), *audio);
    if (permissions) {
        map.insert(QLatin1String("microphone_state"), DictationPermissionSnapshot::name(permissions->microphone));
        map.insert(QLatin1String("accessibility_allowed"), permissions->accessibility);
        map.insert(QLatin1String("shortcut_state"), DictationPermissionSnapshot::name(permissions->shortcut));
        map.insert(QLatin1String("shortcut_trigger"), DictationPermissionSnapshot::name(permissions->trigger));
    }
    return map;
}

std::optional<DictationMessage> DictationMessage::decode(const QCborMap& wire)
{
    Reader r{wire};
    DictationMessage m;
    const auto operation = r.text("operation");
    if (!operation)
        return std::nullopt;
    const auto known = fromName<Operation>(operationNames, *operation);
    if (!known)
        return std::nullopt;
    m.operation = *known;
    m.id = r.text("id").value_or(QString());
    m.browser = r.bytes("browser");
    if (m.browser && (m.browser->size() > maxBrowserBytes || !DesktopBrowserRequestWire::fromJson(*m.browser)))
        return std::nullopt;
    m.audio = r.bytes("audio");
    if (m.audio && m.audio->size() > maxAudioBytes)
        return std::nullopt;
    m.text = r.text("text");
    m.error = r.text("error");
    m.allowed = r.flag("allowed");
    m.launchAtLogin = r.flag("launch_at_login");
    m.setupComplete = r.flag("setup_complete");
    if (const auto metric = r.text("metric"))
        m.metric = fromName<DictationMetric>(metricNames, *metric);
    const QCborValue elapsed = wire.value(QLatin1String("elapsed_ms"));
    if (elapsed.isDouble() || elapsed.isInteger()) {
        const double value = elapsed.toDouble();
        m.elapsedMS = std::isfinite(value) ? std::clamp(value, 0.0, maxElapsedMS) : 0;
    } else if (!elapsed.isUndefined()) {
        return std::nullopt;
    }
    const QCborValue micValue = wire.value(QLatin1String("microphone_state"));
    const QCborValue shortcutValue = wire.value(QLatin1String("shortcut_state"));
    const QCborValue triggerValue = wire.value(QLatin1String("shortcut_trigger"));
    const auto mic = micValue.isString()
                         ? fromName<DictationPermissionSnapshot::Microphone>(microphoneNames, micValue.toString())
                         : std::nullopt;
    const auto shortcut = shortcutValue.isString()
                              ? fromName<DictationPermissionSnapshot::Shortcut>(shortcutNames, shortcutValue.toString())
                              : std::nullopt;
    const auto trigger = triggerValue.isString()
                             ? fromName<DictationPermissionSnapshot::Trigger>(triggerNames, triggerValue.toString())
                             : std::nullopt;
    const auto accessibility = r.optionalFlag("accessibility_allowed");
    if (mic && shortcut && trigger && accessibility)
        m.permissions = DictationPermissionSnapshot{*mic, *accessibility, *shortcut, *trigger};
    if (!r.ok)
        return std::nullopt;
    return m;
}

QByteArray DictationFrame::toBytes() const
{
    QCborMap frame;
    frame.insert(QLatin1String("serial"), static_cast<qint64>(serial));
    if (replyTo)
        frame.insert(QLatin1String("reply_to"), static_cast<qint64>(*replyTo));
    frame.insert(QLatin1String("message"), message.encode());
    const QByteArray body = frame.toCborValue().toCbor();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + body;
}

DictationFrameReader::Status DictationFrameReader::next(DictationFrame& out)
{
    if (broken_)
        return Status::broken;
    if (buffered() < 4) {
        // Taken frames go in one step once nothing of a whole one is left, not one move each.
        buffer_.remove(0, start_);
        start_ = 0;
        return Status::needMore;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + start_);
    if (length == 0 || length > DictationFrame::maxBytes) {
        broken_ = true;
        return Status::broken;
    }
    if (buffered() < 4 + static_cast<qsizetype>(length)) {
        buffer_.remove(0, start_);
        start_ = 0;
        return Status::needMore;
    }
    const QByteArray body = buffer_.mid(start_ + 4, length);
    start_ += 4 + length;
    QCborParserError error{};
    const QCborValue value = QCborValue::fromCbor(body, &error);
    const QCborMap frame = value.toMap();
    const QCborValue serial = frame.value(QLatin1String("serial"));
    const QCborValue replyTo = frame.value(QLatin1String("reply_to"));
    const std::optional<DictationMessage> message =
        value.isMap() ? DictationMessage::decode(frame.value(QLatin1String("message")).toMap()) : std::nullopt;
    if (error.error != QCborError::NoError || !value.isMap() || !serial.isInteger() || serial.toInteger() < 0
        || !(replyTo.isUndefined() || (replyTo.isInteger() && replyTo.toInteger() >= 0)) || !message
        || !frame.value(QLatin1String("message")).isMap()) {
        broken_ = true;
        return Status::broken;
    }
    out.serial = static_cast<quint64>(serial.toInteger());
    out.replyTo =
        replyTo.isUndefined() ? std::nullopt : std::optional<quint64>(static_cast<quint64>(replyTo.toInteger()));
    out.message = *message;
    return Status::frame;
}

qsizetype DictationFrameReader::missing() const
{
    if (buffered() < 4)
        return 4 - buffered();
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + start_);
    return std::max<qsizetype>(1, 4 + qsizetype(length) - buffered());
}

std::optional<QNetworkCookie> DesktopBrowserRequestWire::sessionCookie() const
{
    const QUrl& url = pageURL;
    if (!url.isValid() || url.scheme() != u"https" || !url.userName().isEmpty() || !url.password().isEmpty()
        || url.port() != -1)
        return std::nullopt;
    const auto host = std::find_if(browserHosts.begin(), browserHosts.end(),
                                   [&](const auto& entry) { return url.host() == QLatin1String(entry.first); });
    if (url.host().isEmpty() || host == browserHosts.end() || apiHost != QLatin1String(host->second))
        return std::nullopt;
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    if (segments.size() != 2 || segments[0] != u"browser" || !parseUuid(segments[1]))
        return std::nullopt;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    if (items.size() != 1 || items[0].first != u"embedded" || items[0].second != u"1")
        return std::nullopt;
    if (token.isEmpty())
        return std::nullopt;
    QNetworkCookie cookie(QByteArrayLiteral("tessary_web_session"), token.toUtf8());
    cookie.setDomain(apiHost);
    cookie.setPath(QStringLiteral("/"));
    cookie.setSecure(true);
    cookie.setHttpOnly(true);
    cookie.setSameSitePolicy(QNetworkCookie::SameSite::Lax);
    return cookie;
}

} // namespace tessary
