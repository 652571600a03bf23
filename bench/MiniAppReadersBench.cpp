// The Markdown reader on a 1 MiB body: sanitising it with cmark-gfm (raw HTML cut out) and laying it
// out at a reader's width, offscreen; and the HTML budget pass of the e-mail reader over 5 MiB.
#include "BenchApplication.h"
#include "Tessary/ui/miniapp/MiniAppHTMLBudget.h"
#include "Tessary/ui/miniapp/MiniAppMarkdown.h"
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace tessary;

using tessary::bench::application;

// A pull-request body as people write them: headings, paragraphs with links and emphasis, lists,
// tables, code and some raw HTML, repeated to 1 MiB.
QString markdownBody(qsizetype bytes)
{
    const QString chunk = QStringLiteral(
        "## Changes\n\nThis **change** moves the [parser](https://example.com/p) off the window thread and keeps "
        "`decode()` within its budget. <details><summary>Notes</summary>hidden</details>\n\n"
        "- [x] tests pass\n- [ ] docs\n\n| file | lines |\n|---|---|\n| a.cpp | 12 |\n\n"
        "```cpp\nint main() { return 0; }\n```\n\n> quoted ~~old~~ text https://example.com/auto\n\n");
    QString body;
    while (body.size() < bytes)
        body += chunk;
    return body;
}

void BM_MarkdownSanitise1MiB(benchmark::State& state)
{
    application();
    const QString body = markdownBody(1024 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(MiniAppMarkdown::sanitize(body, MiniAppHTMLBudget::maxRun));
}
BENCHMARK(BM_MarkdownSanitise1MiB)->Unit(benchmark::kMillisecond);

void BM_MarkdownRenderAndLayout1MiB(benchmark::State& state)
{
    application();
    const QString body = markdownBody(1024 * 1024);
    for (auto _ : state) {
        QTextDocument document;
        MiniAppMarkdownReader::render(document, body, std::nullopt);
        document.setTextWidth(760);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_MarkdownRenderAndLayout1MiB)->Unit(benchmark::kMillisecond);

void BM_EmailBudget5MiB(benchmark::State& state)
{
    const QString chunk = QStringLiteral("<table><tr><td><div><p>Hello&nbsp;there ") + QString(300, u'x')
                          + QStringLiteral("</p></div></td></tr></table>");
    QString body;
    while (body.size() < 5 * 1024 * 1024)
        body += chunk;
    for (auto _ : state)
        benchmark::DoNotOptimize(MiniAppHTMLBudget::prepare(body));
}
BENCHMARK(BM_EmailBudget5MiB)->Unit(benchmark::kMillisecond);

} // namespace
