// Brings one mail's HTML to the reader's safe subset for the application, in a process of its own:
// the HTML5 parser cannot be stopped once it runs, and some markup costs it the square of its size,
// so the application stops this process when it passes its time or memory budget. Standard input:
// the markup as UTF-8. Standard output: the reduced mail (ReducedMail::write).
#include "Tessary/helperio/HelperStreams.h"
#include "Tessary/mailreducer/ReducedMail.h"

namespace {

// Larger than any mail the application hands over; more is not read.
constexpr qsizetype maxInputBytes = 16 * 1024 * 1024;

} // namespace

int main()
{
    const std::optional<QByteArray> input = tessary::helperio::readStandardInput(maxInputBytes);
    if (!input)
        return 2;
    const QByteArray out = tessary::MailReduction::reduce(*input).write();
    if (!tessary::helperio::writeStandardOutput(out.constData(), out.size()))
        return 3;
    return std::fflush(stdout) == 0 ? 0 : 3;
}
