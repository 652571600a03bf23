// Counting and cutting user-visible text, lone surrogates included.
#include "TessaryCore/base/TextCount.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tessary;

namespace {

// True if cutting at end would separate a surrogate pair. A cut at 0 or at the full length splits
// nothing, and ruling those out first keeps both index accesses in range.
bool endsInsidePair(const QString& whole, qsizetype end)
{
    return end > 0 && end < whole.size() && whole[end - 1].isHighSurrogate() && whole[end].isLowSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype limit = data[0];
    // Two input bytes make one UTF-16 unit and an odd last byte is dropped: 6 bytes give the limit
    // and 2 units. Copying them raw lets lone surrogates through, which decoding from UTF-8 would
    // replace.
    QString text(qsizetype((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data + 1, size_t(text.size()) * sizeof(QChar));

    const qsizetype graphemes = graphemeCount(text);
    const qsizetype scalars = scalarCount(text);
    if (graphemes > scalars || scalars > text.size() || (text.isEmpty() != (graphemes == 0)))
        std::abort();

    const QString clusters = leftGraphemes(text, limit);
    if (!text.startsWith(clusters) || endsInsidePair(text, clusters.size()))
        std::abort();
    if (graphemeCount(clusters) != std::min(limit, graphemes))
        std::abort();

    const QString units = leftScalars(text, limit);
    if (!text.startsWith(units) || endsInsidePair(text, units.size()) || scalarCount(units) != std::min(limit, scalars))
        std::abort();
    return 0;
}
