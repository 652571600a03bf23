#include "TessaryCore/dictation/QuilletAnalytics.h"

#include "TessaryCore/base/UuidText.h"

#include <QSysInfo>

#include <algorithm>

namespace tessary {

QuilletAnalytics::QuilletAnalytics(Send send, Context context) : m_send(std::move(send)), m_settings(std::move(context))
{
}

QString QuilletAnalytics::sanitisedVersion(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("unknown");
    const QString text = value.toString();
    if (text.size() >= 41)
        return QStringLiteral("unknown");
    for (const QChar c : text)
        if (!c.isDigit() && c != u'.')
            return QStringLiteral("unknown");
    return text;
}

const QJsonObject& QuilletAnalytics::context()
{
    if (!m_context) {
        const QVariantMap info = m_settings.bundle.infoDictionary.value_or(QVariantMap{});
        m_context = QJsonObject{
            {"app", "quibb_quillet"},
            {"schema_version", 3},
            {"environment", m_settings.production ? "production" : "nonproduction"},
            {"app_version", sanitisedVersion(info.value(QStringLiteral("CFBundleShortVersionString")))},
            {"app_build", sanitisedVersion(info.value(QStringLiteral("CFBundleVersion")))},
            {"os_version", QSysInfo::productVersion()},
            {"device_class", "iphone"},
        };
    }
    return *m_context;
}

QJsonObject QuilletAnalytics::event(const RoradedObservation& o)
{
    QJsonObject properties = context();
    for (const auto& [key, value] : o.properties())
        properties.insert(key, value);
    properties.insert("distinct_id", uuidLower(o.accountID));
    properties.insert("$geoip_disable", true);
    properties.insert("$process_person_profile", false);
    if (o.handoff) {
        properties.insert("keyboard_visible", o.handoff->visible);
        properties.insert("keyboard_matches", o.handoff->keyboardMatches);
        properties.insert("document_matches", o.handoff->documentMatches);
        properties.insert("elapsed_ms", static_cast<qint64>(o.handoff->elapsedMS));
        if (o.handoff->heartbeatAgeMS)
            properties.insert("heartbeat_age_ms", static_cast<qint64>(*o.handoff->heartbeatAgeMS));
    }
    if (o.warm)
        properties.insert("warm", *o.warm);
    if (o.automatic)
        properties.insert("automatic", *o.automatic);
    if (o.durationMS)
        properties.insert("duration_ms", std::clamp<qint64>(*o.durationMS, 0, 86'400'000));
    const QDateTime at = o.timestamp.toDateTime().toUTC();
    return QJsonObject{{"event", QString::fromLatin1(json::enumToString(o.event))},
                       {"uuid", uuidLower(o.id)},
                       {"timestamp", at.toString(Qt::ISODate)},
                       {"properties", properties}};
}

void QuilletAnalytics::record(const RoradedObservation& observation)
{
    if (!m_accountID || *m_accountID != observation.accountID)
        return;
    if (m_pending.size() >= pendingLimit)
        m_pending.pop_front();
    m_pending.push_back(event(observation));
}

void QuilletAnalytics::flush()
{
    if (m_pending.empty() || !m_send)
        return;
    QJsonArray batch;
    for (const QJsonObject& e : m_pending)
        batch.append(e);
    if (m_send(batch))
        m_pending.clear();
}

void QuilletAnalytics::setAccount(const std::optional<QUuid>& account)
{
    if (account == m_accountID)
        return;
    m_pending.clear();
    m_accountID = account;
}

void QuilletAnalytics::forget()
{
    m_pending.clear();
    m_accountID.reset();
}

} // namespace tessary
