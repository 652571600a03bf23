/*
 * Runs three Health screens, the records list, a record's detail and the reader's status, through
 * the shared rules for reads that overlap, fail or are retried. A client that holds its requests
 * lets each case decide when and in what order they are answered. Each case struct adapts one
 * screen to the ReadRuleCase interface: it starts a read, answers a held one by index, and reports
 * loading, failure and content. The single test at the end turns the structs into rows and states
 * which behaviour each row must show.
 */
#include "Tessary/features/health/HealthReaderScreen.h"
#include "Tessary/features/health/HealthRecordDetailScreen.h"
#include "Tessary/features/health/HealthRecordsScreen.h"
#include "TessaryCore/net/NativeHealthClient.h"
#include "tests/support/HeldRequest.h"
#include "tests/support/ReadRules.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {
// Its own names: the files of this folder are compiled together.
namespace healthReads {

// Every read of the Health reader held until the case answers it.
class HeldHealthClient : public NativeHealthClient {
public:
    // One vector for each kind of read, so a case can address its requests by index. The types
    // after the first are the arguments kept with the request, in the order they are passed to
    // hold.
    std::vector<HeldRequest<NativeHealthStatus, QString>> statuses;
    std::vector<HeldRequest<AppleHealthPage, QString, std::optional<qint64>, QString>> pages;
    std::vector<HeldRequest<AppleHealthRecord, QString, QString>> recordReads;

    QCoro::Task<NativeHealthStatus> status(QString token) override { return hold(statuses, std::move(token)); }
    QCoro::Task<std::vector<NativeHealthPoint>> metrics(std::vector<QString>, QString, QString, QString,
                                                        QString) override
    {
        // Answers at once with no points, since no case here starts a metrics read.
        co_return std::vector<NativeHealthPoint>{};
    }
    QCoro::Task<AppleHealthPage> records(QString family, std::optional<qint64> offset, QString token) override
    {
        return hold(pages, std::move(family), std::move(offset), std::move(token));
    }
    QCoro::Task<AppleHealthRecord> record(QString id, QString token) override
    {
        return hold(recordReads, std::move(id), std::move(token));
    }
};

// Builds a record whose fields all follow from the id or are fixed, so a case can recognise an
// answer by its id alone: "r1" gets the source id "S-r1".
AppleHealthRecord workout(const QString& id)
{
    AppleHealthRecord r;
    r.id = id;
    r.source_id = QStringLiteral("S-") + id;
    r.family = QStringLiteral("workout");
    r.type_identifier = QStringLiteral("HKWorkoutTypeIdentifier");
    r.payload.emplace(QStringLiteral("activity"), HealthValue::string(QStringLiteral("Running")));
    return r;
}

// Shared base of the cases. As a base it is built before the screen members of the derived
// structs, so the client and session that services() refers to already exist when a screen
// receives them.
struct HealthSession : ReadRuleCase {
    HeldHealthClient client;
    std::optional<QString> session = QStringLiteral("tok");

    HealthServices services()
    {
        HealthServices s;
        s.client = &client;
        // Reads the session at each call instead of copying it, so signOut also affects screens
        // that were built earlier. It captures this, so a case must stay where it was created.
        s.token = [this] { return session; };
        return s;
    }
    void signOut() override { session.reset(); }
};

// The Records tab: a first page, then further ones by the offset the last page offered.
struct Records : HealthSession {
    HealthRecordsScreen screen{services()};

    Records() { screen.setStatus(NativeHealthStatus{}, 0); }
    void start() override { screen.readPage(0); }
    // Asks for the page after the last one received, or for offset 0 when the list offers no
    // further page, which is then the same request as start().
    void startWithoutClearing() override { screen.readPage(screen.list().next().value_or(0)); }
    int held() const override { return heldCount(client.pages); }
    void answer(int index, bool fail) override
    {
        AppleHealthPage page;
        // The id and the next offset come from how many page requests the vector holds, not from
        // index: with one it is "r1" and offset 10, with two "r2" and 20. Pages from different
        // stages of a case can thus be told apart in content().
        page.records.push_back(workout(QStringLiteral("r%1").arg(client.pages.size())));
        page.next_offset = qint64(client.pages.size()) * 10;
        answerHeld(client.pages, index, fail, page);
    }
    bool loading() const override { return screen.loading(); }
    bool failureShown() const override { return screen.error().has_value(); }
    QString content() const override
    {
        QStringList ids;
        for (const AppleHealthRecord& record : screen.list().records())
            ids << record.id.value_or(QString());
        return ids.join(u' ');
    }
};

// A record's page: only a read that brings the record takes a failure away.
struct RecordDetail : HealthSession {
    HealthRecordDetailScreen screen{workout(QStringLiteral("rec-1")), std::nullopt, services()};

    void start() override { screen.loadDetail(); }
    int held() const override { return heldCount(client.recordReads); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.recordReads, index, fail, workout(QStringLiteral("rec-1")));
    }
    // Fixed, because this case reports no loading state; the test below lists it only under the
    // error rule.
    bool loading() const override { return false; }
    bool failureShown() const override { return screen.error().has_value(); }
    // Reads the fetched detail and not the record the screen was opened with. Both have the id
    // "rec-1", so an empty string here means that detail() holds nothing.
    QString content() const override { return screen.detail() ? screen.detail()->id.value_or(QString()) : QString(); }
};

// The reader's status: its failure stays shown while a retry runs and goes only with an answer.
struct ReaderStatus : HealthSession {
    HealthReaderScreen screen{services()};

    void start() override { screen.retry(); }
    int held() const override { return heldCount(client.statuses); }
    void answer(int index, bool fail) override
    {
        NativeHealthStatus status;
        status.connected = true;
        status.timezone = QStringLiteral("Europe/Berlin");
        answerHeld(client.statuses, index, fail, status);
    }
    // Derived, as loading means there is neither a status nor an error. While a retry runs with
    // the old failure still shown, this is false even though a request is held.
    bool loading() const override { return !screen.status() && !screen.error(); }
    bool failureShown() const override { return screen.error().has_value(); }
    QString content() const override
    {
        // The time zone serves as the visible content: "Europe/Berlin" once an answer has been
        // taken in, empty before.
        return screen.status() ? screen.status()->timezone.value_or(QString()) : QString();
    }
};

TEST(HealthReadRules, TheHealthReadsKeepEachRuleOfAStoreRead)
{
    const ReadRuleRow records = readRow<Records>("Health records");
    const ReadRuleRow detail = readRow<RecordDetail>("Health record detail");
    const ReadRuleRow status = readRow<ReaderStatus>("Health reader status");
    using E = ErrorThroughRefresh;
    // The list drops its failure as soon as a new read begins; the other two keep it until the
    // read answers.
    expectErrorRule(
        {{records, E::clearedAsItBegins}, {detail, E::keptUntilItAnswers}, {status, E::keptUntilItAnswers}});
    // Only the records list takes part in the last two rules: it is the one case here that
    // overrides startWithoutClearing.
    expectClearFlagRule({{records, false}});
    expectNewerReadRule({{records, NewerRead::newestEnds}});
}

} // namespace healthReads
} // namespace
} // namespace tessary::test
