// A mail's HTML, as any sender could write it, through the reduction to the readers' subset.
#include "Tessary/mailreducer/ReducedMail.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MailReductionBudget budget;
    budget.maxElements = 200;
    budget.maxCells = 100;
    budget.maxCellArea = 400;
    budget.maxTextCharacters = 4096;
    budget.maxPictures = 4;
    const ReducedMail mail = MailReduction::reduce(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), budget);
    // Nothing that runs, styles the page, loads or navigates survives.
    const QString lower = mail.html.toLower();
    for (const char* banned : {"<script", "<style", "<link", "<iframe", "<object", "<form", "<meta", "javascript:",
                               "<textarea", "<svg", "url("})
        if (lower.contains(QLatin1StringView(banned)))
            std::abort();
    if (int(mail.pictures.size()) > budget.maxPictures)
        std::abort();
    // What the helper writes, its caller reads back as it was.
    const auto read = ReducedMail::read(mail.write(), 64 * 1024 * 1024);
    if (!read || !(*read == mail))
        std::abort();
    (void)MailReduction::textOf(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
