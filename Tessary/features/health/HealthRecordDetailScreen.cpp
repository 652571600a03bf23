/*
 * Shows a listed record at once and asks the backend for its current copy, which displayed() then
 * prefers. Both outcomes of the request note the key, so showing the page again under the same
 * account asks nothing more. A failure only sets the error text and leaves the shown values alone.
 * ask hands over whichever copy is displayed.
 */
#include "Tessary/features/health/HealthRecordDetailScreen.h"

#include "Tessary/features/health/ui/NativeHealthRecordView.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/health/HealthReader.h"
#include "TessaryCore/net/NativeHealthClient.h"

namespace tessary {

namespace {

QString recordRefreshFailure()
{
    return QStringLiteral("Couldn’t refresh this record. Original loaded values remain visible.");
}

} // namespace

HealthRecordDetailScreen::HealthRecordDetailScreen(AppleHealthRecord record, std::optional<QString> timezone,
                                                   HealthServices services, QObject* parent)
    : MiniAppScreen(parent), record_(std::move(record)), timezone_(std::move(timezone)), services_(std::move(services))
{
}

NativeHealthRecordView* HealthRecordDetailScreen::page(AppleHealthRecord record, std::optional<QString> timezone,
                                                       HealthServices services)
{
    return pageOf<NativeHealthRecordView>(
        new HealthRecordDetailScreen(std::move(record), std::move(timezone), std::move(services)));
}

// Token t and record 42 give "t:42"; a missing token or id leaves its side empty.
QString HealthRecordDetailScreen::readKey() const
{
    return services_.token().value_or(QString()) + u':' + record_.id.value_or(QString());
}

void HealthRecordDetailScreen::read(bool, CancellationToken cancel)
{
    loadDetail(std::move(cancel));
}

QCoro::Task<> HealthRecordDetailScreen::loadDetail(CancellationToken cancel)
{
    // Without an id there is nothing to request: the listed copy stays, no error is set and the
    // key is not noted as read.
    if (!record_.id)
        co_return;
    // Kept from before the request, so the answer is noted under the account that asked for it and
    // not one that signed in meanwhile.
    const QString key = readKey();
    auto request = services_.client->record(*record_.id, services_.token().value_or(QString()));
    // Answered, either way: shown again, the page asks nothing more.
    auto apply = [this, key](AppleHealthRecord& record) {
        readKey_ = key;
        detail_ = std::move(record);
        error_.reset();
    };
    // detail_ is not touched, so a copy fetched earlier stays in view, or the listed one if there
    // was none. The message goes to error_, hence no text is returned to the read.
    auto fail = [this, key](const std::exception_ptr&) -> std::optional<QString> {
        readKey_ = key;
        error_ = recordRefreshFailure();
        return std::nullopt;
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

void HealthRecordDetailScreen::ask()
{
    // Title and id are both taken from the displayed copy, so they agree with each other and with
    // what the page shows. A record without an id cannot be referred to and is not handed over.
    const AppleHealthRecord& shown = displayed();
    if (!shown.id || !services_.onAsk)
        return;
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me understand this Health record.");
    handoff.title = healthRecordTitle(shown);
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::healthRecord;
    source.recordID = shown.id;
    handoff.source = source;
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    services_.onAsk(handoff);
}

} // namespace tessary
