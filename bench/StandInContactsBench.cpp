// The stand-in with its saved contacts and its directory at their caps, on a database file: a page far into
// an account filled to its 32 MiB with contacts of many small fields, a search that finds nothing there,
// the directory holding its 64 MiB (its first page, a far page, a search that finds nothing, one record),
// the status, and uploads of a small and of the largest snapshot. Each request is timed from its client
// (request_ms) with /healthz asked as soon as it is sent (healthz_ms: how long the stand-in's one thread kept
// it waiting). Then the memory the stand-in takes for bodies within the caps, whatever their shape (peak_MB).
// Then the texts a hostile client sends at the caps (a query holding the fields' separator, a snapshot's
// access, a record of escapes, an identifier of 15 MiB, a sign-in address, a side chat's title), each timed
// with /healthz meanwhile and with the memory it took.
// Pin it to one core: taskset -c 0 build/test/bench/tessary_bench --benchmark_filter=StandIn
#include "BenchApplication.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/support/HostileMedia.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace tessary;
using standin::ContactsModule;
using standin::PhoneContactsModule;

// A status of 0 means that no answer came: the connection failed or nothing was read. Callers
// compare the status to tell a failed exchange from a quick one, since `ms` is small in both.
struct Exchange {
    int status = 0;
    qint64 bytes = 0; // of the answer, head and body
    double ms = 0;
};

// One exchange on a connection of its own, blocking, off the stand-in's thread; `sent` is set once the
// whole request is written.
Exchange exchange(quint16 port, const QByteArray& request, std::atomic<bool>* sent = nullptr)
{
    Exchange out;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return out;
    }
    // Started after the connection is made, so the time covers writing the request, waiting for
    // the answer and reading it to its end, but not connecting.
    QElapsedTimer clock;
    clock.start();
    // A blocking write may still take only part of a body of many megabytes, so each turn goes on
    // from the first byte not yet written.
    for (qsizetype written = 0; written < request.size();) {
        const ssize_t n = ::write(fd, request.constData() + written, size_t(request.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    if (sent)
        sent->store(true);
    QByteArray head;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Only the start of the answer is kept, enough for the status line; the rest is counted
        // and dropped, so a long answer adds nothing to the memory of this process, which the peak
        // figures also measure. A first read of 10 bytes is followed by at most 32 more.
        if (head.size() < 32)
            head.append(buffer, qsizetype(std::min<ssize_t>(n, 32)));
        out.bytes += n;
    }
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    ::close(fd);
    // In "HTTP/1.1 200 OK" the three characters from index 9 are "200". An empty head gives an
    // empty text, which toInt turns into 0.
    out.status = head.mid(9, 3).toInt();
    return out;
}

// Builds the whole request as bytes. The path goes through QUrl, which keeps escapes already in
// it, so a query can carry a control character as %1F. An empty token leaves out the Authorization
// header, as signing in needs, and an empty body leaves out its type and length.
QByteArray requestText(const QByteArray& method, const QString& path, const QString& token, const QByteArray& body = {})
{
    QByteArray text = method + ' ' + QUrl(path).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty())
        text += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    if (!body.isEmpty())
        text += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

struct Timed {
    Exchange request;
    Exchange health;
};

// Runs the request on a thread of its own while the stand-in's thread turns its event loop, as the
// program's does, until it is answered; with `health`, /healthz is asked again and again meanwhile, each
// time once the last was answered, from the moment the request is sent (the longest of those is kept).
Timed timed(quint16 port, const QByteArray& request, bool health = true)
{
    Timed out;
    std::atomic<bool> sent{false};
    std::atomic<bool> answered{false};
    // Counts the threads still at work. The one that brings it to 0 ends the loop, so the loop
    // goes on serving until both the request and the last /healthz are answered.
    std::atomic<int> left{health ? 2 : 1};
    QEventLoop loop;
    // The quit is posted to the loop's own thread instead of being called from the worker. A post
    // also covers a worker that finishes before exec() starts: the event waits in the queue and
    // ends the loop as soon as it runs, where a direct quit() at that moment would have no effect.
    const auto finished = [&] {
        if (--left == 0)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    std::thread asked([&] {
        out.request = exchange(port, request, &sent);
        answered.store(true);
        finished();
    });
    std::thread meanwhile;
    if (health)
        meanwhile = std::thread([&] {
            while (!sent.load())
                std::this_thread::yield();
            const QByteArray ask = requestText("GET", QStringLiteral("/healthz"), {});
            // The test comes after the body, so /healthz is asked at least once even when the
            // request was answered before this thread got its turn.
            do {
                const Exchange one = exchange(port, ask);
                // A failed question replaces the longest time kept so far, so the caller sees its
                // status and can stop the benchmark instead of reporting a good figure from
                // earlier.
                if (one.status != 200) {
                    out.health = one;
                    break;
                }
                // Keeps the slowest answer: times of 3, 12 and 5 ms leave 12. The test for status
                // 0 takes the first answer whatever its time, so the status is filled in too.
                if (one.ms > out.health.ms || out.health.status == 0)
                    out.health = one;
            } while (!answered.load());
            finished();
        });
    loop.exec();
    asked.join();
    if (meanwhile.joinable())
        meanwhile.join();
    return out;
}

// One contact with 200 phones and 200 custom fields, so its cost lies in the number of its parts
// and not in long texts. The phone numbers differ between contacts: contact 2, phone 5 ends in 2 *
// 200 + 5 = 405.
QJsonObject manyFields(int n)
{
    QJsonArray phones;
    QJsonArray fields;
    for (int i = 0; i < 200; ++i) {
        phones.append(QJsonObject{{"label", "mobile"}, {"value", QStringLiteral("+1 555 %1").arg(n * 200 + i)}});
        fields.append(
            QJsonObject{{"id", QStringLiteral("f%1").arg(i)}, {"label", "Note"}, {"type", "text"}, {"value", "v"}});
    }
    return QJsonObject{{"name", QStringLiteral("Filled %1").arg(n)}, {"phones", phones}, {"custom_fields", fields}};
}

// A directory record whose texts follow from `n` alone, so the same number gives the same record
// in a later upload. The company repeats after 500 records (7 and 507 share one), and the day
// stays within 1 to 28, which is valid in every month: n = 7 gives month 8, day 8.
QJsonObject record(const QString& identifier, int n)
{
    // The index is put straight after the value, so the entries of one list differ: for n = 7 the
    // three phones end in 70, 71 and 72.
    const auto values = [&](const char* label, const QString& value, int count) {
        QJsonArray out;
        for (int i = 0; i < count; ++i)
            out.append(QJsonObject{{"label", label}, {"value", value + QString::number(i)}});
        return out;
    };
    return QJsonObject{
        {"identifier", identifier},
        {"name", QStringLiteral("Person %1 Directory").arg(n)},
        {"given_name", QStringLiteral("Person %1").arg(n)},
        {"family_name", "Directory"},
        {"nickname", "pd"},
        {"company", QStringLiteral("Company %1").arg(n % 500)},
        {"phones", values("mobile", QStringLiteral("+1 415 555 %1").arg(n), 3)},
        {"emails", values("home", QStringLiteral("person%1@mail.example.").arg(n), 2)},
        {"addresses", values("home", QStringLiteral("%1 Main Street, Springfield, OR 97477, US ").arg(n), 1)},
        {"relationships", values("friend", QStringLiteral("Friend of %1 ").arg(n), 1)},
        {"birthday", QJsonObject{{"month", 1 + n % 12}, {"day", 1 + n % 28}}}};
}

// The contacts are pasted in as text that is already JSON, so a body of many megabytes is made
// without building a document tree, and shapes that QJsonObject would not write can be sent.
// Nothing is escaped here; an empty `contacts` gives the bare envelope, used only to measure its
// length.
QByteArray snapshotBody(const QString& generation, qint64 revision, const QByteArray& contacts)
{
    return R"({"generation":")" + generation.toUtf8() + R"(","revision":)" + QByteArray::number(revision)
           + R"(,"access":"full","contacts":)" + contacts + '}';
}

// `count` records of about 600 bytes, as one array's text.
QByteArray records(const QString& prefix, int count, int first = 0)
{
    // `first` shifts the numbering, so several sources can hold different records: prefix r, 3
    // records from 10 gives r10, r11 and r12. Serializing one record at a time keeps only one
    // record's tree in memory beside the text.
    QByteArray out = "[";
    for (int n = first; n < first + count; ++n) {
        if (n > first)
            out += ',';
        out += QJsonDocument(record(prefix + QString::number(n), n)).toJson(QJsonDocument::Compact);
    }
    return out + ']';
}

// The body of an answer, asked off the stand-in's thread while its own turns.
QByteArray answerBody(quint16 port, const QByteArray& request)
{
    // Unlike exchange, this keeps the answer, for the few setup steps that need something out of
    // it. The quit is posted on a failed connection too, so the loop ends then as well and the
    // result is empty.
    QByteArray body;
    QEventLoop loop;
    std::thread asker([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            (void)!::write(fd, request.constData(), size_t(request.size()));
            char buffer[65536];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                body.append(buffer, qsizetype(n));
        }
        ::close(fd);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    asker.join();
    return body.mid(body.indexOf("\r\n\r\n") + 4);
}

// What the client has to remember between uploads. `revision` is the number the next upload will
// carry, starting at 0 for a new generation; `contacts` holds the text to send again and stays
// empty for the small source.
struct Source {
    QUuid installation;
    QString generation;
    qint64 revision = 0;
    QByteArray contacts;
};

// The stand-in on a database file, one account's saved contacts and the directory filled to their caps.
struct Full {
    Full()
    {
        bench::application();
        server = std::make_unique<standin::StandInServer>(nullptr, folder.filePath(QStringLiteral("standin.sqlite")));
        port = server->listenLoopback(0);
        token = server->accounts().signIn(QStringLiteral("+15550191234"));
        // The cap is found by running into it: contacts are saved until one is answered with
        // something other than 201, and `saved` counts those taken before. /healthz is left out,
        // since nothing is measured here.
        for (int n = 0;; ++n) {
            const QByteArray body = QJsonDocument(manyFields(n)).toJson(QJsonDocument::Compact);
            const int status =
                timed(port, requestText("POST", QStringLiteral("/api/v1/contacts/saved"), token, body), false)
                    .request.status;
            if (status != 201)
                break;
            ++saved;
        }
        // A small source of its own, uploaded to again while the directory is full.
        small = connect();
        // Uploaded before the directory is filled, so these 100 records already have their place
        // in it when the cap is reached and can be sent again later.
        upload(small, records(QStringLiteral("s"), 100));
        // As many records as the largest body holds.
        const qsizetype perSnapshot =
            PhoneContactsModule::maxSnapshotBytes / (records(QStringLiteral("r"), 1).size() + 8);
        int next = 0;
        // Fills the directory with ever smaller snapshots. A refused one halves the count, so
        // 10000 is followed by 5000, then 2500 and so on down to 1 and at last 0, which ends the
        // loop; what room is left at the end is less than a record or so.
        for (qsizetype count = perSnapshot; count > 0;) {
            Source source = connect();
            source.contacts = records(QStringLiteral("r"), int(count), next);
            // The estimate came from record 0, whose numbers are the shortest, so later records
            // can run over it. The text is made again with 100 fewer until it fits, and 200 bytes
            // are left for the envelope. `count` itself is lowered, so the next source starts from
            // the size that fitted.
            while (source.contacts.size() + 200 > PhoneContactsModule::maxSnapshotBytes)
                source.contacts = records(QStringLiteral("r"), int(count -= 100), next);
            if (upload(source, source.contacts) == 200) {
                // The numbering moves on only for an accepted snapshot, so the identifiers r0 to
                // r(next - 1) have no gaps and the last one can be asked for by name.
                next += int(count);
                big.push_back(source);
            } else {
                count /= 2;
            }
        }
        lastIdentifier = QStringLiteral("r%1").arg(next - 1);
        // Counts the records of the big sources; the 100 of the small source are not in it.
        directoryCount = next;
    }
    Source connect() { return connectAgain(QUuid::createUuid()); }
    // Connects `installation`, known or not, and reads its generation.
    Source connectAgain(const QUuid& installation)
    {
        // The generation is not taken from the answer to the connect but from the status request
        // after it, by finding the installation among the account's sources. Ids are compared as
        // text, so both sides need the upper-case form. If the installation is not listed, the
        // generation stays empty.
        Source source{installation, {}, 0, {}};
        const QByteArray body = R"({"installation_id":")" + uuidUpper(source.installation).toUtf8() + "\"}";
        const auto answer =
            timed(port, requestText("POST", QStringLiteral("/api/v1/contacts/connect"), token, body), false);
        Q_UNUSED(answer);
        const QJsonObject status =
            QJsonDocument::fromJson(requestBody(requestText("GET", QStringLiteral("/api/v1/contacts"), token)))
                .object();
        for (const QJsonValue& s : status.value("sources").toArray())
            if (s.toObject().value("installation_id").toString() == uuidUpper(source.installation))
                source.generation = s.toObject().value("generation").toString();
        return source;
    }
    int upload(Source& source, const QByteArray& contacts)
    {
        const int status =
            timed(port,
                  requestText("POST", "/api/v1/contacts/sources/" + uuidUpper(source.installation) + "/snapshot", token,
                              snapshotBody(source.generation, source.revision, contacts)),
                  false)
                .request.status;
        // Only an accepted snapshot uses up its revision; after a refusal the same number is sent
        // again. A source just connected sends 0 and holds 1 afterwards.
        if (status == 200)
            ++source.revision;
        return status;
    }
    QByteArray requestBody(const QByteArray& request) { return answerBody(port, request); }

    QTemporaryDir folder;
    std::unique_ptr<standin::StandInServer> server;
    quint16 port = 0;
    QString token;
    int saved = 0;
    Source small;
    std::vector<Source> big;
    QString lastIdentifier;
    int directoryCount = 0;
};

Full& full()
{
    static Full* filled = new Full;
    return *filled;
}

void measure(benchmark::State& state, const std::function<QByteArray()>& request, int expected,
             const std::function<void()>& answered = {})
{
    Full& f = full();
    double longestHealth = 0;
    double longest = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const Timed t = timed(f.port, request());
        // One wrong answer ends the benchmark with an error, so a quick refusal cannot pass for a
        // fast request.
        if (t.request.status != expected || t.health.status != 200) {
            state.SkipWithError(QStringLiteral("answered %1, /healthz %2")
                                    .arg(t.request.status)
                                    .arg(t.health.status)
                                    .toUtf8()
                                    .constData());
            return;
        }
        if (answered)
            answered();
        // Google Benchmark takes manual time in seconds, so 250 ms is handed over as 0.25. Only
        // the exchange counts: making the request, any setup inside `request` and the last
        // /healthz stay out of it.
        state.SetIterationTime(t.request.ms / 1000);
        longest = std::max(longest, t.request.ms);
        longestHealth = std::max(longestHealth, t.health.ms);
        bytes = t.request.bytes;
    }
    state.counters["request_ms_max"] = longest;
    state.counters["healthz_ms_max"] = longestHealth;
    state.counters["answer_KB"] = double(bytes) / 1024;
    state.counters["saved_contacts"] = f.saved;
    state.counters["directory_records"] = f.directoryCount;
    state.counters["saved_MB"] = double(f.server->module<ContactsModule>().totalSavedBytes()) / 1048576;
    state.counters["directory_MB"] = double(f.server->module<PhoneContactsModule>().totalBytes()) / 1048576;
}

QByteArray get(const QString& path)
{
    return requestText("GET", path, full().token);
}

void BM_StandInFull_SavedPageAtOffset2000(benchmark::State& state)
{
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts/saved?offset=2000")); }, 200);
}
BENCHMARK(BM_StandInFull_SavedPageAtOffset2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StandInFull_SavedSearchFindingNothing(benchmark::State& state)
{
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts/saved?query=zzzq")); }, 200);
}
BENCHMARK(BM_StandInFull_SavedSearchFindingNothing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StandInFull_Directory(benchmark::State& state)
{
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts/directory")); }, 200);
}
BENCHMARK(BM_StandInFull_Directory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StandInFull_DirectoryLastPage(benchmark::State& state)
{
    measure(
        state,
        [] { return get(QStringLiteral("/api/v1/contacts/directory?offset=%1").arg(full().directoryCount - 10)); },
        200);
}
BENCHMARK(BM_StandInFull_DirectoryLastPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StandInFull_DirectorySearchFindingNothing(benchmark::State& state)
{
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts/directory?query=zzzq")); }, 200);
}
BENCHMARK(BM_StandInFull_DirectorySearchFindingNothing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StandInFull_DirectoryContact(benchmark::State& state)
{
    measure(
        state, [] { return get("/api/v1/contacts/directory/" + full().lastIdentifier); }, 200);
}
BENCHMARK(BM_StandInFull_DirectoryContact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StandInFull_Status(benchmark::State& state)
{
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts")); }, 200);
}
BENCHMARK(BM_StandInFull_Status)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Sends the same 100 records that filling put there. The revision goes up as the request is built:
// the upload during filling used 0, so the first one here carries 1 and the tenth carries 10.
void BM_StandInFull_UploadOf100(benchmark::State& state)
{
    static const QByteArray contacts = records(QStringLiteral("s"), 100);
    measure(
        state,
        [] {
            Source& s = full().small;
            return requestText("POST", "/api/v1/contacts/sources/" + uuidUpper(s.installation) + "/snapshot",
                               full().token, snapshotBody(s.generation, s.revision++, contacts));
        },
        200);
}
BENCHMARK(BM_StandInFull_UploadOf100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The first big source is the largest, as the count only falls while the directory fills. Its
// records are sent unchanged, so this is the cost of a full snapshot that brings nothing new, to
// be read against the two variants below.
void BM_StandInFull_UploadOfTheLargest(benchmark::State& state)
{
    measure(
        state,
        [] {
            Source& s = full().big.front();
            return requestText("POST", "/api/v1/contacts/sources/" + uuidUpper(s.installation) + "/snapshot",
                               full().token, snapshotBody(s.generation, s.revision++, s.contacts));
        },
        200);
    state.counters["body_MB"] = double(full().big.front().contacts.size()) / 1048576;
}
BENCHMARK(BM_StandInFull_UploadOfTheLargest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same, each record changed each time: all of it written anew.
void BM_StandInFull_UploadOfTheLargestChanged(benchmark::State& state)
{
    measure(
        state,
        [] {
            Source& s = full().big.front();
            // The replacement has the same length, so the altered body fits the cap just as the
            // first did. It touches the name and the given name of each record and is made once,
            // from the text the source was filled with.
            static const QByteArray changed = QByteArray(s.contacts).replace("Person ", "Persoa ");
            // Odd revisions carry the first text and even ones the altered, so uploads in a row
            // differ in each record. The revision is read twice in this call, for the body and for
            // the choice, so it is moved on in `answered` and not with ++ here.
            return requestText("POST", "/api/v1/contacts/sources/" + uuidUpper(s.installation) + "/snapshot",
                               full().token,
                               snapshotBody(s.generation, s.revision, s.revision % 2 ? s.contacts : changed));
        },
        200, [] { ++full().big.front().revision; });
    state.counters["body_MB"] = double(full().big.front().contacts.size()) / 1048576;
}
BENCHMARK(BM_StandInFull_UploadOfTheLargestChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A query holding the fields' separator, in the full directory and the full account.
void BM_StandInFull_DirectorySearchHoldingTheSeparator(benchmark::State& state)
{
    // %1F is the escape of the control character U+001F. The text must not go through arg(), which
    // would read its %1 as a place to fill in.
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts/directory?query=%1F")); }, 200);
}
BENCHMARK(BM_StandInFull_DirectorySearchHoldingTheSeparator)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_StandInFull_SavedSearchHoldingTheSeparator(benchmark::State& state)
{
    measure(
        state, [] { return get(QStringLiteral("/api/v1/contacts/saved?query=a%1F")); }, 200);
}
BENCHMARK(BM_StandInFull_SavedSearchHoldingTheSeparator)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The largest snapshot under a generation of its own, nothing of it kept before: withdrawn and connected
// again before each upload.
void BM_StandInFull_UploadOfTheLargestFresh(benchmark::State& state)
{
    measure(
        state,
        [] {
            Full& f = full();
            Source& s = f.big.front();
            // The withdrawal and the new connection run while the request is being built, before
            // measure starts timing, so only the upload itself is counted. The old generation is
            // needed in the path, so it has to be read before it is replaced.
            f.requestBody(requestText(
                "DELETE", "/api/v1/contacts/sources/" + uuidUpper(s.installation) + "/" + s.generation, f.token));
            const Source again = f.connectAgain(s.installation);
            // Written back to the shared source, so benchmarks that run later upload under the
            // generation now in force. The revision starts over with it.
            s.generation = again.generation;
            s.revision = 0;
            return requestText("POST", "/api/v1/contacts/sources/" + uuidUpper(s.installation) + "/snapshot", f.token,
                               snapshotBody(s.generation, s.revision, s.contacts));
        },
        200, [] { ++full().big.front().revision; });
    state.counters["body_MB"] = double(full().big.front().contacts.size()) / 1048576;
}
BENCHMARK(BM_StandInFull_UploadOfTheLargestFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// ---- memory: bodies within the caps, whatever their shape ----

// A stand-in on a database file with one connected installation, for bodies that are taken.
struct Fresh {
    Fresh() : server(nullptr, folder.filePath(QStringLiteral("standin.sqlite")))
    {
        port = server.listenLoopback(0);
        token = server.accounts().signIn(QStringLiteral("+15550191235"));
        const QByteArray body = R"({"installation_id":")" + uuidUpper(installation).toUtf8() + "\"}";
        timed(port, requestText("POST", QStringLiteral("/api/v1/contacts/connect"), token, body), false);
        generation = uuidUpper(server.module<PhoneContactsModule>()
                                   .account(*server.accounts().userForToken(token))
                                   ->sources.at(installation)
                                   .generation);
    }
    // Declared before the server because the constructor's initializer takes the database path
    // from it, and members are initialized in the order they are declared. It is also destroyed
    // after the server that uses the file.
    QTemporaryDir folder;
    standin::StandInServer server;
    quint16 port = 0;
    QString token;
    QUuid installation = QUuid::createUuid();
    QString generation;
    qint64 revision = 0;
};

// A list of `element` as long as fits in `bytes`, as text.
QByteArray repeated(const QByteArray& element, qsizetype bytes)
{
    // Each element takes its own size and a comma, and 2 bytes go to the brackets. For [1] in 100
    // bytes that is 98 / 4 = 24 elements and a text of 97 bytes. `bytes` has to hold at least one
    // element, since one is written in any case.
    const qsizetype count = (bytes - 2) / (element.size() + 1);
    QByteArray out = "[" + (element + ',').repeated(count - 1) + element + ']';
    return out;
}

Fresh& fresh()
{
    bench::application();
    static Fresh* made = new Fresh;
    return *made;
}

// Measures how far the resident memory of the process rises while one body is answered. An empty
// `path` means the snapshot upload of the connected installation. /healthz is not asked, so its
// threads and connections do not add to the figure.
void peak(benchmark::State& state, const std::function<QByteArray(Fresh&)>& body, const QString& path, int expected)
{
    Fresh& fresh = ::fresh();
    using test::PeakMemory;
    qint64 growth = 0;
    for (auto _ : state) {
        const QByteArray text = body(fresh);
        const QByteArray request = requestText(
            "POST", path.isEmpty() ? "/api/v1/contacts/sources/" + uuidUpper(fresh.installation) + "/snapshot" : path,
            fresh.token, text);
        // Read after the body and the request are made, so the client's own copies are already in
        // the starting size. The peak is then reset, so an earlier high mark is not counted: 120
        // MB before and a peak of 310 MB give 190.
        const qint64 before = PeakMemory::residentBytes().value_or(0);
        PeakMemory::reset();
        const Timed t = timed(fresh.port, request, false);
        growth = std::max(growth, PeakMemory::peakBytes().value_or(0) - before);
        if (t.request.status != expected) {
            state.SkipWithError(QStringLiteral("answered %1").arg(t.request.status).toUtf8().constData());
            return;
        }
        // A snapshot that was taken has used its revision. Bodies that are expected to be refused
        // leave it as it is, so the next benchmark goes on with the same number.
        if (expected == 200)
            ++fresh.revision;
        state.counters["body_MB"] = double(text.size()) / 1048576;
    }
    fresh.server.clearRequests();
    // Counted in millions of bytes, while body_MB is in units of 1048576; allow for that when
    // setting one against the other.
    state.counters["peak_MB"] = double(growth) / 1e6;
}

// Makes a snapshot as long as the cap lets it be: the envelope is measured with no contacts in it,
// and the one element given is repeated in the room that is left. The current revision is used
// both times, so the measured length is the real one.
QByteArray snapshotOf(Fresh& f, const QByteArray& contacts)
{
    QByteArray body = snapshotBody(f.generation, f.revision, "");
    const qsizetype room = PhoneContactsModule::maxSnapshotBytes - body.size();
    return snapshotBody(f.generation, f.revision, repeated(contacts, room));
}

// Many tiny values in one body: each [1] takes 4 bytes with its comma, yet is an array of its own
// once parsed. The elements are no records, so 422 is expected, and the peak shows what is spent
// before the refusal.
void BM_StandInPeak_SnapshotOfOneElementArrays(benchmark::State& state)
{
    peak(
        state, [](Fresh& f) { return snapshotOf(f, "[1]"); }, {}, 422);
}
BENCHMARK(BM_StandInPeak_SnapshotOfOneElementArrays)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInPeak_RecordOfOneElementArrays(benchmark::State& state)
{
    peak(
        state,
        [](Fresh& f) {
            const QByteArray head =
                R"([{"identifier":"a","name":"","given_name":"","family_name":"","nickname":"",)"
                R"("company":"","phones":[],"emails":[],"addresses":[],"relationships":[],"loose":)";
            // The head and the closing brackets alone, in their envelope; what this leaves of the
            // cap goes to the list in between. The arrays sit in a member beside the usual ones,
            // and the record is still expected to be taken.
            const QByteArray shell = snapshotBody(f.generation, f.revision, head + "}]");
            return snapshotBody(f.generation, f.revision,
                                head + repeated("[1]", PhoneContactsModule::maxSnapshotBytes - shell.size()) + "}]");
        },
        {}, 200);
}
BENCHMARK(BM_StandInPeak_RecordOfOneElementArrays)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInPeak_SnapshotOfEmptyRecords(benchmark::State& state)
{
    peak(
        state,
        [](Fresh& f) {
            // The shortest form of a record with each text and list empty, so the cap holds as
            // many as it can. They all carry the same identifier, and the snapshot is expected to
            // be accepted with these duplicates.
            const QByteArray element = R"({"identifier":"e","name":"","given_name":"","family_name":"","nickname":"",)"
                                       R"("company":"","phones":[],"emails":[],"addresses":[],"relationships":[]})";
            return snapshotOf(f, element);
        },
        {}, 200);
}
BENCHMARK(BM_StandInPeak_SnapshotOfEmptyRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInPeak_SnapshotOfManySmallPhones(benchmark::State& state)
{
    peak(
        state,
        [](Fresh& f) {
            // The phones come last in the record, so the head can stop right after the member's
            // name and the list be put in, followed only by the closing brackets.
            const QByteArray head = R"([{"identifier":"p","name":"","given_name":"","family_name":"","nickname":"",)"
                                    R"("company":"","emails":[],"addresses":[],"relationships":[],"phones":)";
            const QByteArray shell = snapshotBody(f.generation, f.revision, head + "}]");
            return snapshotBody(
                f.generation, f.revision,
                head + repeated(R"({"label":"","value":""})", PhoneContactsModule::maxSnapshotBytes - shell.size())
                    + "}]");
        },
        {}, 200);
}
BENCHMARK(BM_StandInPeak_SnapshotOfManySmallPhones)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInPeak_SavedContactOfOneElementArrays(benchmark::State& state)
{
    peak(
        state,
        [](Fresh&) {
            // Stands for everything but the list, closing brace included, so that the whole body
            // stays within the cap of a single contact.
            const QByteArray shell = R"({"name":"x","custom_fields":})";
            return R"({"name":"x","custom_fields":)" + repeated("[1]", ContactsModule::maxContactBytes - shell.size())
                   + '}';
        },
        QStringLiteral("/api/v1/contacts/saved"), 422);
}
BENCHMARK(BM_StandInPeak_SavedContactOfOneElementArrays)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- texts at the caps: each request timed, /healthz meanwhile, and the memory it took ----

// Runs the request on the small stand-in with /healthz asked meanwhile; its status is a counter, since
// what a text past its bound is answered is the module's to say.
void text(benchmark::State& state, const std::function<QByteArray(Fresh&)>& request,
          const std::function<void(Fresh&, int)>& answered = {})
{
    Fresh& f = ::fresh();
    using test::PeakMemory;
    qint64 growth = 0;
    for (auto _ : state) {
        // Made before the memory is read, so the text of many megabytes, and any request needed to
        // prepare it, is not counted in the growth.
        const QByteArray sent = request(f);
        const qint64 before = PeakMemory::residentBytes().value_or(0);
        PeakMemory::reset();
        const Timed t = timed(f.port, sent);
        growth = std::max(growth, PeakMemory::peakBytes().value_or(0) - before);
        // Any status is accepted here, refusals included; only a request without an answer or a
        // failed /healthz ends the benchmark.
        if (t.request.status == 0 || t.health.status != 200) {
            state.SkipWithError(QStringLiteral("answered %1, /healthz %2")
                                    .arg(t.request.status)
                                    .arg(t.health.status)
                                    .toUtf8()
                                    .constData());
            return;
        }
        if (answered)
            answered(f, t.request.status);
        state.counters["status"] = t.request.status;
        state.counters["request_ms"] = t.request.ms;
        state.counters["healthz_ms_max"] = t.health.ms;
        state.counters["body_MB"] = double(sent.size()) / 1048576;
    }
    f.server.clearRequests();
    state.counters["peak_MB"] = double(growth) / 1e6;
}

QByteArray snapshotRequest(Fresh& f, const QByteArray& body)
{
    return requestText("POST", "/api/v1/contacts/sources/" + uuidUpper(f.installation) + "/snapshot", f.token, body);
}

// Passed to `text` as its `answered` step. These bodies may be taken or refused, so the revision
// follows the answer: 200 moves it on, anything else leaves the number for the next upload.
void advance(Fresh& f, int status)
{
    if (status == 200)
        ++f.revision;
}

// One record, the rest of the body given to a field of it.
QByteArray oneRecord(Fresh& f, const QByteArray& before, const QByteArray& after, const QByteArray& filler)
{
    // `before` has to end inside an open string and `after` has to close it. The filler is
    // repeated whole, so an escape is not cut in two: 1001 bytes of room hold 500 of the two-byte
    // \n. 64 bytes of the cap are left unused.
    const QByteArray shell = snapshotBody(f.generation, f.revision, before + after);
    const qsizetype room = PhoneContactsModule::maxSnapshotBytes - shell.size() - 64;
    return snapshotBody(f.generation, f.revision, before + filler.repeated(room / filler.size()) + after);
}

// Leaves out the name and the phones, so that each caller can add them itself and end on the field
// it wants to fill.
const QByteArray recordHead = R"([{"identifier":"x","given_name":"","family_name":"","nickname":"","company":"",)"
                              R"("emails":[],"addresses":[],"relationships":[],)";

void BM_StandInText_RecordOfNewlineEscapesInItsName(benchmark::State& state)
{
    text(
        state,
        [](Fresh& f) {
            // The filler is a backslash and an n, not a raw line break, which JSON does not allow
            // inside a string. Each pair is read as one character, so the name is half as long as
            // its text in the body.
            return snapshotRequest(f, oneRecord(f, recordHead + R"("phones":[],"name":")", "\"}]", "\\n"));
        },
        advance);
}
BENCHMARK(BM_StandInText_RecordOfNewlineEscapesInItsName)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInText_RecordOfNewlineEscapesInAPhone(benchmark::State& state)
{
    text(
        state,
        [](Fresh& f) {
            return snapshotRequest(
                f, oneRecord(f, recordHead + R"("name":"n","phones":[{"label":"mobile","value":")", "\"}]}]", "\\n"));
        },
        advance);
}
BENCHMARK(BM_StandInText_RecordOfNewlineEscapesInAPhone)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInText_IdentifierOf15MiB(benchmark::State& state)
{
    text(
        state,
        [](Fresh& f) {
            // The identifier comes last, so the long text can follow the head directly. The body
            // is sent twice, the second time under the next revision if the first was taken.
            const QByteArray head = R"([{"name":"n","given_name":"","family_name":"","nickname":"","company":"",)"
                                    R"("phones":[],"emails":[],"addresses":[],"relationships":[],"identifier":")";
            return snapshotRequest(
                f, snapshotBody(f.generation, f.revision, head + QByteArray(15 * 1024 * 1024, 'i') + "\"}]"));
        },
        advance);
}
BENCHMARK(BM_StandInText_IdentifierOf15MiB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StandInText_SnapshotAccessOf15MiB(benchmark::State& state)
{
    text(
        state,
        [](Fresh& f) {
            // Written out by hand because snapshotBody has a fixed access. The list of contacts is
            // empty, so nearly all of the body is the one text.
            return snapshotRequest(f, R"({"generation":")" + f.generation.toUtf8() + R"(","revision":)"
                                          + QByteArray::number(f.revision) + R"(,"access":")"
                                          + QByteArray(15 * 1024 * 1024, 'a') + R"(","contacts":[]})");
        },
        advance);
}
BENCHMARK(BM_StandInText_SnapshotAccessOf15MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInText_SignInCodeForAnAddressOf30MiB(benchmark::State& state)
{
    text(state, [](Fresh&) {
        // Sent with an empty token, as this is asked before anyone is signed in; requestText then
        // leaves out the Authorization header.
        return requestText("POST", QStringLiteral("/auth/send-code"), {},
                           R"({"email":")" + QByteArray(30 * 1024 * 1024, 'e') + R"(@mail.example"})");
    });
}
BENCHMARK(BM_StandInText_SignInCodeForAnAddressOf30MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInText_SideChatTitleOf48MiB(benchmark::State& state)
{
    text(state, [](Fresh& f) {
        // The chat is created once, while the first request is being built, so its creation is in
        // neither the time nor the memory reported. Its id is needed for the path of the PATCH.
        static const QString chat =
            QJsonDocument::fromJson(
                answerBody(f.port, requestText("POST", QStringLiteral("/api/v1/conversations/chats"), f.token,
                                               R"({"title":"t"})")))
                .object()
                .value("id")
                .toString();
        return requestText("PATCH", "/api/v1/conversations/chats/" + chat, f.token,
                           R"({"title":")" + QByteArray(48 * 1024 * 1024, 't') + R"("})");
    });
}
BENCHMARK(BM_StandInText_SideChatTitleOf48MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
