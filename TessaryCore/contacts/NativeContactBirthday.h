#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tessary {

// A contact's birthday or other calendar date; the year may be left open.
struct NativeContactBirthday {
    int month = 1;
    int day = 1;
    std::optional<int> year{};

    bool operator==(const NativeContactBirthday&) const = default;

    // "3/7", or "3/7/1990" with a year: plain numbers, no names, no padding.
    QString label() const
    {
        QString text = QString::number(month) + u'/' + QString::number(day);
        if (year)
            text += u'/' + QString::number(*year);
        return text;
    }

    TESSARY_JSON_FIELDS(NativeContactBirthday, month, day, year)
};

inline size_t qHash(const NativeContactBirthday& birthday, size_t seed = 0)
{
    return qHashMulti(seed, birthday.month, birthday.day, birthday.year.value_or(-1), birthday.year.has_value());
}

} // namespace tessary
