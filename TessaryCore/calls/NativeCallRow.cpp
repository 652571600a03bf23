#include "TessaryCore/calls/NativeCallRow.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/calls/PhoneCallStatus.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace tessary {

namespace {

char32_t nextCodePoint(QStringView text, qsizetype& i)
{
    const char16_t c = text[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(c, text[i++].unicode());
    return c;
}

// Ordinary string order: by code point, not by UTF-16 unit.
bool codePointLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextCodePoint(a, i);
        const char32_t y = nextCodePoint(b, j);
        if (x != y)
            return x < y;
    }
    return i == a.size() && j < b.size();
}

NativeCallRow phoneRow(const SavedPhoneCall& call)
{
    return NativeCallRow{
        call.callID,
        std::nullopt,
        PhoneCallStatus::party(call.recipientLabel, call.direction, call.fromNumber, call.toNumber)
            .value_or(QStringLiteral("Unknown caller")),
        call.createdAt,
        call.isActive(),
        NativeCallRow::result(PhoneCallStatus::outcome(call.status, call.disposition), call.direction),
        call.summary,
        call.durationSeconds,
        call.direction,
    };
}

NativeCallRow voiceRow(const NativeVoiceSummary& summary, const QString& assistant)
{
    const bool running = !summary.ended_at;
    return NativeCallRow{
        QStringLiteral("voice:") + summary.id,
        summary.id,
        assistant,
        parseInternetDateTime(summary.started_at),
        running,
        running ? QStringLiteral("In progress") : QStringLiteral("Completed"),
        summary.preview,
        summary.duration_seconds,
        std::nullopt,
    };
}

} // namespace

NativeCallRow NativeCallRow::phone(const SavedPhoneCall& call)
{
    return phoneRow(call);
}

QString NativeCallRow::result(const QString& status, const std::optional<QString>& direction)
{
    if (direction == u"inbound") {
        if (status == u"no_answer" || status == u"no-answer" || status == u"missed")
            return QStringLiteral("Missed");
        if (status == u"calling" || status == u"ringing" || status == u"queued" || status == u"initiated")
            return QStringLiteral("Incoming call");
    }
    return PhoneCallStatus::label(status);
}

std::vector<NativeCallRow> NativeCallRow::ordered(const std::vector<SavedPhoneCall>& phone,
                                                  const std::vector<NativeVoiceSummary>& voice, const QString& query,
                                                  const QString& assistant)
{
    std::vector<NativeCallRow> rows;
    rows.reserve(phone.size() + voice.size());
    for (const SavedPhoneCall& call : phone)
        rows.push_back(phoneRow(call));
    const std::size_t phoneRows = rows.size();
    for (const NativeVoiceSummary& summary : voice) {
        const QString searchText = assistant + u' ' + summary.preview.value_or(QString());
        if (query.isEmpty() || searchText.contains(query, Qt::CaseInsensitive))
            rows.push_back(voiceRow(summary, assistant));
    }
    // An absent date counts as the distant past. The keys are read once, not at every comparison.
    struct Key {
        bool active;
        bool dated;
        qint64 msecs;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        const NativeCallRow& row = rows[size_t(i)];
        keys.push_back(Key{row.active, row.date.has_value(), row.date ? row.date->toMSecsSinceEpoch() : 0, i});
    }
    const auto before = [&rows](const Key& a, const Key& b) {
        if (a.active != b.active)
            return a.active;
        if (a.dated == b.dated && a.msecs == b.msecs)
            return codePointLess(rows[size_t(a.index)].id, rows[size_t(b.index)].id);
        if (!a.dated || !b.dated)
            return a.dated;
        return a.msecs > b.msecs;
    };
    // Each source arrives newest first already: sorted only where it is not, the two then merge in
    // one pass, so the usual list costs time in proportion to its length.
    const auto middle = keys.begin() + qsizetype(phoneRows);
    for (const auto& [from, to] : {std::pair{keys.begin(), middle}, std::pair{middle, keys.end()}}) {
        if (!std::is_sorted(from, to, before))
            std::stable_sort(from, to, before);
    }
    std::vector<Key> merged;
    merged.reserve(keys.size());
    std::merge(keys.begin(), middle, middle, keys.end(), std::back_inserter(merged), before);
    keys = std::move(merged);
    std::vector<NativeCallRow> sorted;
    sorted.reserve(rows.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(rows[size_t(key.index)]));
    rows = std::move(sorted);
    return rows;
}

std::vector<NativeCallDay> NativeCallDay::grouped(const std::vector<NativeCallRow>& rows, const QDateTime& now,
                                                  const QTimeZone& zone, const QLocale& locale)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate yesterday = today.addDays(-1);
    std::vector<NativeCallDay> days;
    // Day → its position in `days`; undated rows gather under the invalid date.
    QHash<QDate, size_t> index;
    for (const NativeCallRow& row : rows) {
        const QDate day = row.date ? row.date->toTimeZone(zone).date() : QDate();
        const auto found = index.constFind(day);
        if (found != index.cend()) {
            days[*found].rows.push_back(row);
            continue;
        }
        NativeCallDay entry;
        if (row.date) {
            entry.id = day.startOfDay(zone);
            if (day == today)
                entry.title = QStringLiteral("Today");
            else if (day == yesterday)
                entry.title = QStringLiteral("Yesterday");
            else
                entry.title = formatMediumDate(*entry.id, zone, locale);
        } else {
            entry.title = QStringLiteral("Date unavailable");
        }
        entry.rows.push_back(row);
        index.insert(day, days.size());
        days.push_back(std::move(entry));
    }
    return days;
}

} // namespace tessary
