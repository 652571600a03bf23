// The readers' work off the window's thread, on 1 MiB sources: the Markdown reader's sanitising
// with cmark-gfm (raw HTML cut out) and its document built and laid out at a reader's width; a
// mail reduced to the safe subset in process and in the reducing helper. The window's own share of
// showing each is measured in HostileReadersBench.
#include "BenchApplication.h"
#include "Tessary/mailreducer/ReducedMail.h"
#include "Tessary/platform/media/ReaderService.h"
#include "Tessary/ui/miniapp/MiniAppMarkdown.h"
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"
#include "TessaryCore/base/TextRuns.h"
#include "tests/support/HostileContent.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace tessary;

using tessary::bench::application;
using H = tessary::test::HostileContent;

void BM_MarkdownSanitise1MiB(benchmark::State& state)
{
    application();
    const QString body = H::markdownBody(1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(MiniAppMarkdown::sanitize(body, TextRuns::maxRun));
}
BENCHMARK(BM_MarkdownSanitise1MiB)->Unit(benchmark::kMillisecond);

// What the building thread does for a body of 1 MiB, of which the reader takes its budget.
void BM_MarkdownRenderAndLayout1MiB(benchmark::State& state)
{
    application();
    const QString body = H::markdownBody(1024 * 1024);
    for (auto _ : state) {
        QTextDocument document;
        MiniAppMarkdownReader::render(document, body, std::nullopt);
        document.setTextWidth(760);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_MarkdownRenderAndLayout1MiB)->Unit(benchmark::kMillisecond);

QString mailOf(qsizetype characters)
{
    const QString chunk = QStringLiteral("<table><tr><td><div><p style=\"color:#333\">Hello&nbsp;there <a "
                                         "href=\"https://example.com/a\">a link</a> ")
                          + QString(300, u'x') + QStringLiteral("</p></div></td></tr></table>");
    return H::repeated(chunk, characters / chunk.size() + 1).left(characters);
}

void BM_MailReduction1MiB(benchmark::State& state)
{
    const QByteArray body = mailOf(1024 * 1024).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(MailReduction::reduce(body));
}
BENCHMARK(BM_MailReduction1MiB)->Unit(benchmark::kMillisecond);

// The same through the helper process, as the reader service runs it: start, parse, reduce, read back.
void BM_MailReducedInTheHelper1MiB(benchmark::State& state)
{
    application();
    const QString body = mailOf(1024 * 1024);
    qint64 peak = 0;
    for (auto _ : state) {
        const ReaderService::Mail mail = ReaderService::reduceMailNow(body);
        if (!mail.reduced)
            state.SkipWithError("the helper did not finish");
        peak = mail.helperPeakBytes;
    }
    state.counters["helper_MB"] = double(peak) / 1e6;
}
BENCHMARK(BM_MailReducedInTheHelper1MiB)->Unit(benchmark::kMillisecond);

} // namespace
