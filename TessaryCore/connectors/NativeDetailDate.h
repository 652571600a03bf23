#pragma once

#include "TessaryCore/contacts/NativeContactBirthday.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tessary {

// The stored year-month-day text of a detail date ("1990-03-05"), its parts and its display text.
struct NativeDetailDate {
    // Strict: four, two and two ASCII digits, a year from 1 to 9999 and a day the calendar has.
    static std::optional<NativeContactBirthday> parts(QStringView text);
    // The stored text; empty when the year is left open.
    static QString string(const NativeContactBirthday& date);
    // The date in the locale's abbreviated form ("Mar 5, 1990"); any other text unchanged.
    static QString label(QStringView text);
};

// The type of a custom detail field of a contact or a vault item.
enum class NativeDetailFieldType { text, email, phone, date, address, website };

struct NativeDetailFieldTypes {
    static constexpr std::array<NativeDetailFieldType, 6> allCases{
        NativeDetailFieldType::text, NativeDetailFieldType::email,   NativeDetailFieldType::phone,
        NativeDetailFieldType::date, NativeDetailFieldType::address, NativeDetailFieldType::website};

    static QString rawValue(NativeDetailFieldType type);
    static QString label(NativeDetailFieldType type);
    // Exactly one of the six raw values; case matters.
    static std::optional<NativeDetailFieldType> fromRawValue(QStringView raw);
};

} // namespace tessary
