/*
 * Builds the searchable, sorted rows of a time-zone picker. zones() runs each candidate through
 * entry(), which makes the label and sort key on first use and keeps them in entries_, so later
 * searches only compare text. That cache changes inside const methods and has no lock.
 */
#include "TessaryCore/scheduled/ScheduledTimeZoneList.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/scheduled/ScheduledZoneLabel.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace tessary {

namespace {

std::vector<QString> platformZones()
{
    std::vector<QString> out;
    const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    out.reserve(size_t(ids.size()));
    for (const QByteArray& id : ids)
        out.push_back(QString::fromUtf8(id));
    return out;
}

} // namespace

ScheduledTimeZoneList::ScheduledTimeZoneList(DeviceCalendar device)
    : ScheduledTimeZoneList(platformZones(), std::move(device))
{
}

ScheduledTimeZoneList::ScheduledTimeZoneList(std::vector<QString> known, DeviceCalendar device)
    : known_(std::move(known)), device_(std::move(device))
{
}

// The reference points into entries_, and a later insertion can move what it points to. Use it, or
// copy from it, before asking for another identifier.
const ScheduledTimeZoneList::Entry& ScheduledTimeZoneList::entry(const QString& identifier) const
{
    auto it = entries_.find(identifier);
    if (it == entries_.end()) {
        Entry made;
        made.label = scheduledZoneLabel(identifier, true, device_);
        // Composing first gives an accented letter the same key whether it came as one scalar or
        // as a letter plus a combining mark.
        const QList<uint> scalars = made.label.normalized(QString::NormalizationForm_C).toUcs4();
        made.key.assign(scalars.cbegin(), scalars.cend());
        it = entries_.insert(identifier, std::move(made));
    }
    return *it;
}

QString ScheduledTimeZoneList::label(const QString& identifier) const
{
    return entry(identifier).label;
}

std::vector<QString> ScheduledTimeZoneList::zones(const QString& selection, const QString& search) const
{
    std::vector<std::pair<std::u32string, QString>> kept;
    QSet<QString> seen;
    // Two more than the known zones: the selection and "UTC".
    seen.reserve(qsizetype(known_.size()) + 2);
    const auto consider = [&](const QString& id) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        const Entry& named = entry(id);
        if (search.isEmpty() || containsIgnoringCase(named.label, search) || containsIgnoringCase(id, search))
            kept.emplace_back(named.key, id);
    };
    for (const QString& id : known_)
        consider(id);
    consider(selection);
    consider(QStringLiteral("UTC"));
    // Zones with equal labels keep the order they were considered in, known ones first.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QString> out;
    out.reserve(kept.size());
    for (auto& [key, id] : kept)
        out.push_back(std::move(id));
    return out;
}

} // namespace tessary
