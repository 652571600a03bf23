#pragma once

#include "TessaryCore/base/DeviceCalendar.h"

#include <QHash>
#include <QString>

#include <vector>

namespace tessary {

// What the time-zone picker lists: every known zone, the chosen one and "UTC", each once, kept when
// its label (with the city) or its identifier contains the search (letter case ignored), ordered by
// label in the plain order of Unicode scalars after canonical normalisation. Labels are made once.
class ScheduledTimeZoneList {
public:
    explicit ScheduledTimeZoneList(DeviceCalendar device = {});
    // With its own list of known identifiers (tests).
    ScheduledTimeZoneList(std::vector<QString> known, DeviceCalendar device);

    std::vector<QString> zones(const QString& selection, const QString& search) const;
    QString label(const QString& identifier) const;

private:
    struct Entry {
        QString label;
        std::u32string key; // the label's scalars, canonically composed
    };
    const Entry& entry(const QString& identifier) const;

    std::vector<QString> known_;
    DeviceCalendar device_;
    mutable QHash<QString, Entry> entries_;
};

} // namespace tessary
