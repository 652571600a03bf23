#pragma once

#include "TessaryCore/travel/NativeTripModels.h"

#include <vector>

namespace tessary::test {

// A booking of one completed hotel stay with these facts.
inline NativeTripDetail hotelStay(std::vector<NativeTripSection::Fact> facts)
{
    return NativeTripDetail{QStringLiteral("t"),
                            QStringLiteral("R"),
                            QStringLiteral("completed"),
                            {NativeTripItem{QStringLiteral("h"),
                                            QStringLiteral("hotel"),
                                            QStringLiteral("Stay"),
                                            QStringLiteral("completed"),
                                            std::nullopt,
                                            {{QStringLiteral("Stay"), std::move(facts)}}}}};
}

// A stay at the Harbor Inn whose address is `characters` long: words, or one run without a space.
inline NativeTripDetail longAddressStay(qsizetype characters, bool words)
{
    QString address;
    if (words) {
        address.reserve(characters + 8);
        while (address.size() < characters)
            address += QStringLiteral("Harbor ");
        address.truncate(characters);
    } else {
        address.fill(u'x', characters);
    }
    return hotelStay({{QStringLiteral("Hotel"), QStringLiteral("Harbor Inn")},
                      {QStringLiteral("Address"), address},
                      {QStringLiteral("Check-in"), QStringLiteral("2025-03-04")}});
}

} // namespace tessary::test
