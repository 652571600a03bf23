// Wire dates: whatever parses is written back as a date that parses to the same instant.
#include "TessaryCore/base/InternetDateTime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = parseInternetDateTime(text);
    if (!parsed)
        return 0;
    if (!parsed->isValid() || parsed->timeSpec() != Qt::UTC)
        std::abort();
    for (const auto fraction : {FractionalSeconds::none, FractionalSeconds::milliseconds}) {
        const auto again = parseInternetDateTime(formatInternetDateTime(*parsed, fraction));
        if (!again)
            std::abort();
        // Formatting without a fraction drops the milliseconds, so the expected instant moves back
        // by them: 12:00:00.250 must return as 12:00:00.000, a loss of 250. The msec part is never
        // negative, so an instant before 1970 also goes to the earlier second, not towards zero.
        const qint64 lost = fraction == FractionalSeconds::none ? parsed->time().msec() : 0;
        if (again->toMSecsSinceEpoch() != parsed->toMSecsSinceEpoch() - lost)
            std::abort();
    }
    return 0;
}
