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
    // The order is found on small keys read once from the sources; each row is then built once, in
    // its place. An absent date counts as the distant past.
    struct Key {
        bool active;
        bool dated;
        qint64 msecs;
        qsizetype index; // into `phone`, or past its end into `kept`
    };
    std::vector<Key> keys;
    keys.reserve(phone.size() + voice.size());
    for (qsizetype i = 0; i < qsizetype(phone.size()); ++i) {
        const SavedPhoneCall& call = phone[size_t(i)];
        keys.push_back(Key{call.isActive(), true, call.createdAt.toMSecsSinceEpoch(), i}); // its row is always dated
    }
    // The voice rows that match, built now: their dates are read from text.
    std::vector<NativeCallRow> kept;
    for (const NativeVoiceSummary& summary : voice) {
        const QString searchText = assistant + u' ' + summary.preview.value_or(QString());
        if (!query.isEmpty() && !searchText.contains(query, Qt::CaseInsensitive))
            continue;
        kept.push_back(voiceRow(summary, assistant));
        const NativeCallRow& row = kept.back();
        keys.push_back(Key{row.active, row.date.has_value(), row.date ? row.date->toMSecsSinceEpoch() : 0,
                           qsizetype(phone.size() + kept.size() - 1)});
    }
    const auto idOf = [&](const Key& key) -> const QString& {
        return key.index < qsizetype(phone.size()) ? phone[size_t(key.index)].callID
                                                   : kept[size_t(key.index) - phone.size()].id;
    };
    const auto before = [&idOf](const Key& a, const Key& b) {
        if (a.active != b.active)
            return a.active;
        if (a.dated == b.dated && a.msecs == b.msecs)
            return codePointLess(idOf(a), idOf(b));
        if (!a.dated || !b.dated)
            return a.dated;
        return a.msecs > b.msecs;
    };
    // Each source arrives newest first already: sorted only where it is not, the two then merge in
    // one pass, so the usual list costs time in proportion to its length.
    const auto middle = keys.begin() + qsizetype(phone.size());
    for (const auto& [from, to] : {std::pair{keys.begin(), middle}, std::pair{middle, keys.end()}}) {
        if (!std::is_sorted(from, to, before))
            std::stable_sort(from, to, before);
    }
    // Each row is built as the merge reaches it: no list of merged keys in between.
    std::vector<NativeCallRow> rows;
    rows.reserve(keys.size());
    const auto add = [&](const Key& key) {
        if (key.index < qsizetype(phone.size()))
            rows.push_back(phoneRow(phone[size_t(key.index)]));
        else
            rows.push_back(std::move(kept[size_t(key.index) - phone.size()]));
    };
    auto calls = keys.begin();
    auto voices = middle;
    while (calls != middle && voices != keys.end())
        add(before(*voices, *calls) ? *voices++ : *calls++); // a tie keeps the phone call first, as a stable merge
    std::for_each(calls, middle, add);
    std::for_each(voices, keys.end(), add);
    return rows;
}

std::vector<NativeCallDay> NativeCallDay::grouped(const std::vector<NativeCallRow>& rows, const QDateTime& now,
                                                  const QTimeZone& zone, const QLocale& locale)
{
    return grouped(std::vector<NativeCallRow>(rows), now, zone, locale);
}

std::vector<NativeCallDay> NativeCallDay::grouped(std::vector<NativeCallRow>&& rows, const QDateTime& now,
                                                  const QTimeZone& zone, const QLocale& locale)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDate yesterday = today.addDays(-1);
    std::vector<NativeCallDay> days;
    // Day → its position in `days`; undated rows gather under the invalid date.
    QHash<QDate, size_t> index;
    // The day of the row before, as an interval of instants: rows come by time, so most rows fall
    // in it and need no conversion to the zone.
    qint64 dayStart = 0;
    qint64 dayEnd = 0;
    size_t dayAt = 0;
    for (NativeCallRow& row : rows) {
        if (row.date) {
            const qint64 msecs = row.date->toMSecsSinceEpoch();
            if (msecs >= dayStart && msecs < dayEnd) {
                days[dayAt].rows.push_back(std::move(row));
                continue;
            }
        }
        const QDate day = row.date ? row.date->toTimeZone(zone).date() : QDate();
        auto found = index.constFind(day);
        if (found == index.cend()) {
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
            found = index.insert(day, days.size());
            days.push_back(std::move(entry));
        }
        if (row.date) {
            dayAt = *found;
            dayStart = days[dayAt].id->toMSecsSinceEpoch();
            dayEnd = day.addDays(1).startOfDay(zone).toMSecsSinceEpoch();
        }
        days[*found].rows.push_back(std::move(row));
    }
    return days;
}

} // namespace tessary
