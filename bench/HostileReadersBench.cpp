// Hostile mail, Markdown, notes and connector answers, each taken the way the application takes
// it: a reader built and shown at a reader's width, pictures fetched by the reader's loader, a
// calendar read through the Google client. Reports per fixture the time until it is shown
// (decode_ms), the longest the window's thread went without running its event loop (stall_ms)
// and the growth of this process's peak memory (peak_MB). Every case is one process's work:
// run them one at a time (--benchmark_filter) to read each peak on its own.
#include "Tessary/api/APIClient.h"
#include "Tessary/api/GoogleCommunicationAPI.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/platform/media/ReaderService.h"
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "Tessary/ui/miniapp/MiniAppImageLoader.h"
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "bench/BenchApplication.h"
#include "bench/BenchStall.h"
#include "tests/miniapps/ImageServer.h"
#include "tests/support/HostileContent.h"
#include "tests/support/ImageFixtures.h"

#include <QCoroTask>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using namespace tessary;
using tessary::bench::application;
using tessary::bench::measure;
using tessary::bench::Outcome;
using H = tessary::test::HostileContent;

// Shared by the warm-up and the measured page, so that both lay out at the same width.
constexpr int readerWidth = 640;

// Whether a reader has its content on screen: built and laid out off the window's thread, then shown.
bool ready(QWidget* reader)
{
    // The cast gives null for any other type, so the kinds are tried in turn. A widget that is
    // neither kind has no readiness to ask for and counts as ready at once.
    if (auto* mail = qobject_cast<MiniAppEmailReader*>(reader))
        return mail->isReady();
    if (auto* text = qobject_cast<MiniAppReaderText*>(reader))
        return text->isReady();
    return true;
}

// A reader made by `make`, in a scrolling page at a reader's width as the reader screens hold it,
// shown until its content is painted.
void reader(benchmark::State& state, const std::function<QWidget*()>& make, qsizetype sourceSize)
{
    // The first readers of the process load fonts, plug-ins and the reducing helper: small ones
    // take that cost first, so the figures are the content's own.
    static const bool warmed = [] {
        application();
        // All four readers exist before the first pass begins. Each is handed to its own scroll
        // area, which deletes it when the pass ends.
        for (QWidget* small : std::initializer_list<QWidget*>{
                 new MiniAppEmailReader(QStringLiteral("<p>warm <b>up</b></p>"), QStringLiteral("html")),
                 new MiniAppEmailReader(QStringLiteral("warm up"), std::nullopt),
                 new MiniAppMarkdownReader(QStringLiteral("# warm *up*"), std::nullopt),
                 new NativeSafeNoteText(QStringLiteral("- warm"))}) {
            QScrollArea page;
            page.setWidgetResizable(true);
            page.resize(readerWidth, 600);
            page.setWidget(small);
            page.show();
            QDeadlineTimer deadline(10000);
            while (!ready(small) && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            page.repaint();
        }
        // Work left over from the small readers is finished here, so that it does not run into the
        // first measured case.
        ReaderService::shared().waitForDone();
        return true;
    }();
    (void)warmed;
    // Outlives the measured lambda, because the check below still paints through it from later
    // timer shots.
    std::unique_ptr<QScrollArea> page;
    measure(
        state,
        [&](Outcome& outcome, bool& finished) {
            page = std::make_unique<QScrollArea>();
            page->setWidgetResizable(true);
            page->resize(readerWidth, 600);
            // The reader is made inside the measured part, so parsing and building count. The
            // scroll area then owns it.
            QWidget* shown = make();
            page->setWidget(shown);
            page->show();
            page->repaint();
            // Kept on the heap because the function has to run again after this lambda has
            // returned. Its copies of the two local pointers go with it, while the outcome and the
            // flag are reached by reference.
            const auto check = std::make_shared<std::function<void()>>();
            *check = [&, shown, check] {
                if (!ready(shown)) {
                    // Asking again through the event loop keeps the window's thread free between
                    // looks, so the stall figure is the reader's own. With the reader as context,
                    // a shot still pending when the reader is deleted does not fire. The time is
                    // exact to about a millisecond.
                    QTimer::singleShot(1, shown, *check);
                    return;
                }
                // Painted before the flag is set, so the paint of the finished content is part of
                // the time.
                page->repaint();
                outcome.shown = true;
                finished = true;
            };
            (*check)();
        },
        120000);
    page.reset();
    // Builds still under way for the reader that went are let finish, so that none outlives the case.
    ReaderService::shared().waitForDone();
    DecodingService::shared().waitForDone();
    // The size is that of a QString, so this counts millions of UTF-16 units, not bytes:
    // 10,000,000 units show as 10 though they take 20 MB in memory.
    state.counters["source_MB"] = double(sourceSize) / 1e6;
}

void mail(benchmark::State& state, const QString& body, bool html = true)
{
    // The format decides the path: html is named as such, while a plain text comes without any
    // format. The body is captured by reference, which holds because reader returns only after the
    // measuring is over.
    reader(
        state,
        [&] {
            return new MiniAppEmailReader(body, html ? std::optional<QString>(QStringLiteral("html")) : std::nullopt);
        },
        body.size());
}

void markdown(benchmark::State& state, const QString& body)
{
    reader(
        state,
        [&] { return new MiniAppMarkdownReader(body, QUrl(QStringLiteral("https://github.example/o/r/pull/1"))); },
        body.size());
}

// The body expression is pasted into the function, so a fixture is built when its case runs, not
// at program start, and before the timing begins. MAIL(Of1MiB, ...) becomes BM_MailOf1MiB. The
// closing semicolon is left to the place of use.
#define MAIL(name, body)                                                                                               \
    void BM_Mail##name(benchmark::State& state)                                                                        \
    {                                                                                                                  \
        mail(state, body);                                                                                             \
    }                                                                                                                  \
    BENCHMARK(BM_Mail##name)->Unit(benchmark::kMillisecond)->Iterations(1)

MAIL(Of1MiB, H::paragraph(1024 * 1024));
MAIL(SpannedTable2000Rows, H::spannedTable(2000, 65000));
// This case and the next two have the same number of rules and differ in the kind of selector, so
// a gap between them comes from matching.
MAIL(StyleSheet40000UniversalRules, H::styleSheet(40000, H::Rules::universal));
MAIL(StyleSheet40000DescendantRules, H::styleSheet(40000, H::Rules::descendant));
MAIL(StyleSheet40000AttributeRules, H::styleSheet(40000, H::Rules::attribute));
// Here the load is depth, while the next two cases spread theirs over many rows and over one very
// wide row.
MAIL(NestedTables10000, H::nestedTables(10000));
MAIL(TableRows25000, H::tableRows(25000));
MAIL(RowOf80000Cells, H::rowOfCells(80000));
MAIL(OneWordOf1MiB, H::oneWord(1024 * 1024));
MAIL(Paragraph10MB, H::paragraph(10'000'000));
// These pictures travel inside the mail as data, while the ones in the next case only name an
// address.
MAIL(DataPictures8000, H::dataPictures(8000));
MAIL(RemotePictures2000, H::remotePictures(2000));
MAIL(ReopenedFormatting20000, H::reopenedFormatting(20000));
MAIL(NestedBlocks100000, H::nestedBlocks(100000));

void BM_MailPlainText10MB(benchmark::State& state)
{
    // The last argument leaves the format out, so the text takes the plain path at the same length
    // as the large HTML paragraph.
    mail(state, H::plainText(10'000'000), false);
}
BENCHMARK(BM_MailPlainText10MB)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_MailPlain200000Lines(benchmark::State& state)
{
    // Here the number of line breaks is the load, not the length of the text.
    mail(state, H::lines(200000), false);
}
BENCHMARK(BM_MailPlain200000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_MailPlainOf1MiB(benchmark::State& state)
{
    // The same kind of text as the 10 MB case at about a tenth of the length. If the time grows
    // far more than 9.5 times between them, the cost is not linear.
    mail(state, H::plainText(1024 * 1024), false);
}
BENCHMARK(BM_MailPlainOf1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Works as the mail macro does, with the Markdown reader behind it.
#define MARKDOWN(name, body)                                                                                           \
    void BM_Markdown##name(benchmark::State& state)                                                                    \
    {                                                                                                                  \
        markdown(state, body);                                                                                         \
    }                                                                                                                  \
    BENCHMARK(BM_Markdown##name)->Unit(benchmark::kMillisecond)->Iterations(1)

MARKDOWN(Of1MiB, H::markdownBody(1024 * 1024));
MARKDOWN(Of10MB, H::markdownBody(10'000'000));
MARKDOWN(NestedLists10000, H::nestedLists(10000));
MARKDOWN(NestedQuotes10000, H::nestedQuotes(10000));
// A star between letters can both open and close emphasis, so each of the 50,000 is a candidate to
// be paired with earlier ones. An underscore inside a word does neither under CommonMark, which
// makes the next case a counterpart.
MARKDOWN(StarRuns50000, H::repeated(QStringLiteral("*a"), 50000));
MARKDOWN(UnderscoreRuns50000, H::repeated(QStringLiteral("_a"), 50000));
// None of these brackets is ever closed. A parser that searched the rest of the text from each one
// would take about 100,000 times 50,000 steps, five billion in all.
MARKDOWN(Brackets100000, H::repeated(QStringLiteral("["), 100000));
MARKDOWN(OpenPictures100000, H::repeated(QStringLiteral("![l"), 100000));
MARKDOWN(OpenLinks100000, H::repeated(QStringLiteral("[a]("), 100000));
MARKDOWN(TableOf20000Rows, H::markdownTableRows(20000));
MARKDOWN(TableOf5000Columns, H::markdownTableColumns(5000));
// At 22 characters each, the addresses make a text of 1.1 million characters.
MARKDOWN(Autolinks50000, H::repeated(QStringLiteral("https://example.com/a "), 50000));
MARKDOWN(Strikes100000, H::repeated(QStringLiteral("~~a"), 100000));
MARKDOWN(CodeLineOf1MiB, H::codeLine(1024 * 1024));

void BM_NoteOf1MiB(benchmark::State& state)
{
    // The line has 54 characters, so 20,000 of them give 1,080,000, a little over 1 MiB. Each
    // carries a task box, bold text and a link, so the work grows with the lines as well as the
    // length.
    const QString body = H::repeated(QStringLiteral("- [ ] a **task** with a [link](https://example.com/t)\n"), 20000);
    reader(
        state, [&] { return new NativeSafeNoteText(body); }, body.size());
}
BENCHMARK(BM_NoteOf1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// A server answering on a thread of its own, so that what it costs to answer is not counted as the
// window's.
template <typename Server>
class ServerThread {
public:
    // Takes over the server, which must have no parent, as Qt does not move a child object to
    // another thread. From the move on, its slots run on the new thread.
    explicit ServerThread(Server* server) : server_(server)
    {
        thread_.start();
        server_->moveToThread(&thread_);
    }
    ~ServerThread()
    {
        // A server and its sockets have to be deleted on the thread they live on, so the deletion
        // is sent there and waited for. The thread's event loop must still be running for that,
        // which is why quit comes after. Called from the server's own thread, this would lock up.
        QMetaObject::invokeMethod(
            server_, [server = server_] { delete server; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        // Destroying a QThread that still runs aborts the program, so the end of the thread is
        // awaited before the member goes.
        thread_.wait();
    }
    // Reaches the object directly from the calling thread. The cases use it to read the port or
    // the base address, not to change the server while it runs.
    Server& operator*() const { return *server_; }
    Server* operator->() const { return server_; }

private:
    QThread thread_;
    Server* server_;
};

// A server whose every answer is a picture that never ends.
class EndlessServer : public QTcpServer {
public:
    EndlessServer()
    {
        // Port 0 lets the system pick a free one, and the case reads it back to build its
        // addresses.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool())
                        return;
                    // Marks the socket as served, so that further data from the client does not
                    // start a second answer in the middle of the first.
                    socket->setProperty("answering", true);
                    // A chunked answer states no total length, and it ends only with a chunk of
                    // size zero, which is never sent. The client cannot tell from the header what
                    // is coming.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n");
                    feed(socket);
                });
                connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                    // Topped up only when less than 16 MiB is waiting. One round of feeding adds
                    // 64 chunks of 256 KiB, again 16 MiB, so the queue stays around 32 MiB at most
                    // for each socket, however slowly the client reads.
                    if (socket->bytesToWrite() < 16 * 1024 * 1024)
                        feed(socket);
                });
            }
        });
    }
    static void feed(QTcpSocket* socket)
    {
        // A chunk is its size in hexadecimal, a line end, the data and another line end. For
        // 262,144 bytes the size line reads 40000. It is built once and shared by all sockets.
        static const QByteArray chunk =
            QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, 'p') + "\r\n";
        for (int i = 0; i < 64; ++i)
            socket->write(chunk);
    }
};

void BM_Markdown12EndlessPictures(benchmark::State& state)
{
    application(); // before the server: a socket made before the application listens to nothing
    // Declared before the loader, so the server outlives it and its thread is shut down last.
    ServerThread<EndlessServer> server(new EndlessServer);
    // The process's first fetch starts the network layer: a picture fetched first takes that cost.
    {
        test::ImageServer small;
        small.answer = [](const QByteArray&) {
            return test::ImageServer::ok(test::ImageFixtures::encode(test::ImageFixtures::solid(4, 4), "PNG"));
        };
        MiniAppImageLoader warm;
        bool done = false;
        QObject::connect(&warm, &MiniAppImageLoader::loaded, [&done] { done = true; });
        // A failure ends the warm-up as well: what counts is that the network layer has been
        // started, not that the picture came.
        QObject::connect(&warm, &MiniAppImageLoader::failed, [&done] { done = true; });
        warm.load(QUrl(small.base() + QStringLiteral("/warm.png")));
        QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::unique_ptr<MiniAppImageLoader> loader;
    measure(
        state,
        [&](Outcome& outcome, bool& finished) {
            loader = std::make_unique<MiniAppImageLoader>();
            // Shared among the handlers, which go on counting after the measured lambda has
            // returned.
            auto ended = std::make_shared<int>(0);
            const auto one = [&, ended](const QUrl&) {
                // Loaded and failed pictures count alike, so the case ends when all twelve are
                // settled, whichever way each one went.
                if (++*ended == 12)
                    finished = true;
            };
            QObject::connect(loader.get(), &MiniAppImageLoader::failed, loader.get(), one);
            QObject::connect(loader.get(), &MiniAppImageLoader::loaded, loader.get(),
                             [&, one](const QUrl& url, const QImage&) {
                                 // One delivered picture is enough to set this. If all twelve are
                                 // given up, it stays as it was and the case still ends.
                                 outcome.shown = true;
                                 one(url);
                             });
            // Each picture has its own address, so the twelve are separate requests and none
            // repeats another.
            for (int i = 0; i < 12; ++i)
                loader->load(QUrl(QStringLiteral("http://127.0.0.1:%1/%2.png").arg(server->serverPort()).arg(i)));
        },
        120000);
    // Drops the loader while the server is still there to see its connections close.
    loader.reset();
}
BENCHMARK(BM_Markdown12EndlessPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

// A calendar read whose answer is `pages` (one page, or fresh pages for ever).
void calendar(benchmark::State& state, int events, bool endless)
{
    application();
    // Handed to the server thread below, which deletes it.
    auto* image = new test::ImageServer;
    int served = 0;
    const QByteArray last = H::calendarPage(events);
    // Made once: the stand-in's own cost is not the client's to measure.
    const QByteArray open = last.chopped(1);
    // Set before the server moves to its own thread. The captured locals are declared ahead of the
    // server thread object, so they are still there when that object shuts the server down.
    image->answer = [&](const QByteArray&) {
        const QByteArray body = endless ? open + ",\"nextPageToken\":\"t" + QByteArray::number(++served) + "\"}" : last;
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    };
    ServerThread<test::ImageServer> server(image);
    APIClient client(QUrl(server->base()));
    GoogleCommunicationAPI google(client);
    // Keeps the running task alive after the measured lambda has returned.
    std::optional<QCoro::Task<>> running;
    measure(
        state,
        [&](Outcome& outcome, bool& finished) {
            // What the coroutine needs comes in as parameters, not captures. Captures would live
            // in the lambda object, a temporary that is gone when this statement ends, while the
            // parameters are kept in the coroutine's own frame.
            running.emplace([](GoogleCommunicationAPI& api, Outcome& outcome, bool& finished) -> QCoro::Task<> {
                try {
                    auto reading =
                        api.calendarEvents(QStringLiteral("primary"), QStringLiteral("2024-01-01T00:00:00Z"),
                                           QStringLiteral("2024-12-31T00:00:00Z"), QString(), QStringLiteral("t"));
                    outcome.shown = !(co_await std::move(reading)).empty();
                } catch (const std::exception&) {
                    // A reading that ends in an exception counts as not shown. The flag below is
                    // still set, so a refusal ends the case at once.
                    outcome.shown = false;
                }
                finished = true;
            }(google, outcome, finished));
        },
        120000);
    // The size of one page without a token, also in the endless case. Multiplied by the pages
    // counter, it gives roughly what the server sent.
    state.counters["page_MB"] = double(last.size()) / 1e6;
    state.counters["pages"] = endless ? served : 1;
}

void BM_CalendarPageOf1050000Events(benchmark::State& state)
{
    calendar(state, 1'050'000, false);
}
BENCHMARK(BM_CalendarPageOf1050000Events)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CalendarEndlessPagesOf1050000Events(benchmark::State& state)
{
    // Each further page is as large as the first and always names another, so the answers
    // themselves never bring the reading to an end.
    calendar(state, 1'050'000, true);
}
BENCHMARK(BM_CalendarEndlessPagesOf1050000Events)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
