/*
 * Turns dictation observations into JSON events and queues them for one account until a flush
 * succeeds. An account has to be set first, because record ignores observations while none is
 * bound or when they belong to another one. Each event is built completely when it is recorded,
 * from a cached application context plus the observation's own values, so flush only gathers
 * finished objects into an array.
 */
#include "TessaryCore/dictation/QuilletAnalytics.h"

#include "TessaryCore/base/UuidText.h"

#include <QSysInfo>

#include <algorithm>

namespace tessary {

QuilletAnalytics::QuilletAnalytics(Send send, Context context) : send_(std::move(send)), settings_(std::move(context))
{
}

QString QuilletAnalytics::sanitisedVersion(const QVariant& value)
{
    // A number is not converted to text: only a real string goes further, and a missing key ends
    // here too.
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("unknown");
    const QString text = value.toString();
    if (text.size() >= 41)
        return QStringLiteral("unknown");
    // "2.10.1" passes unchanged, while "2.10b" gives "unknown" at the letter.
    for (const QChar c : text)
        if (!c.isDigit() && c != u'.')
            return QStringLiteral("unknown");
    return text;
}

const QJsonObject& QuilletAnalytics::context()
{
    // Built for the first event and reused, so later events carry the same application and system
    // values.
    if (!context_) {
        const QVariantMap info = settings_.bundle.infoDictionary.value_or(QVariantMap{});
        context_ = QJsonObject{
            {"app", "quibb_quillet"},
            {"schema_version", 3},
            {"environment", settings_.production ? "production" : "nonproduction"},
            {"app_version", sanitisedVersion(info.value(QStringLiteral("CFBundleShortVersionString")))},
            {"app_build", sanitisedVersion(info.value(QStringLiteral("CFBundleVersion")))},
            {"os_version", QSysInfo::productVersion()},
            {"device_class", "iphone"},
        };
    }
    return *context_;
}

QJsonObject QuilletAnalytics::event(const RoradedObservation& o)
{
    // Works on a copy, so the cached context stays as it was. A later insert replaces an equal
    // key: the observation's properties win over the context, and the keys set below win over
    // both.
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
    // An unset flag leaves its key out, which keeps "not known" distinct from false.
    if (o.warm)
        properties.insert("warm", *o.warm);
    if (o.automatic)
        properties.insert("automatic", *o.automatic);
    // Limits the duration to one day: -5 becomes 0 and 90,000,000 becomes 86,400,000.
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
    if (!accountID_ || *accountID_ != observation.accountID)
        return;
    // Making room before the push keeps the queue within its limit: with 16 events waiting, the
    // 17th pushes out the first.
    if (pending_.size() >= pendingLimit)
        pending_.pop_front();
    pending_.push_back(event(observation));
}

void QuilletAnalytics::flush()
{
    if (pending_.empty() || !send_)
        return;
    QJsonArray batch;
    for (const QJsonObject& e : pending_)
        batch.append(e);
    // A refused batch stays queued in its order, and the next flush offers it again with whatever
    // was added since.
    if (send_(batch))
        pending_.clear();
}

void QuilletAnalytics::setAccount(const std::optional<QUuid>& account)
{
    // Setting the same account again must not cost its waiting events, hence the return before the
    // clear.
    if (account == accountID_)
        return;
    pending_.clear();
    accountID_ = account;
}

void QuilletAnalytics::forget()
{
    pending_.clear();
    accountID_.reset();
}

} // namespace tessary
