/*
 * Holds one meeting's detail in data_ and leaves its transcript to a child store, keeping the two
 * in step when access is lost. The detail is read through read_, and run() and sheetDismissed()
 * request the transcript only after that await reports success and while its tab is selected. Loss
 * of access found by either side clears the detail. Each change to data_ here also steps
 * dataRevision_.
 */
#include "TessaryCore/notes/GranolaMeetingStore.h"

#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <exception>

namespace tessary {

GranolaMeetingStore::GranolaMeetingStore(QString id, GranolaClient& granola, NotesTokenSource tokens, QObject* parent)
    : ChangeNotifier(parent), id_(std::move(id)), granola_(granola), tokens_(std::move(tokens)),
      transcript_(new NativeGranolaTranscriptStore(this))
{
    read_.account(tokens_);
    connect(transcript_, &ChangeNotifier::changed, this, &GranolaMeetingStore::transcriptChanged);
}

QString GranolaMeetingStore::loadKey() const
{
    // With token "t" and id "m1" the key is "t:m1"; signed out it is ":m1".
    return tokens_().value_or(QString()) + u':' + id_;
}

void GranolaMeetingStore::transcriptChanged()
{
    const bool needs = transcript_->needsReconnect();
    // Only the change from false to true clears the detail; further notifications while
    // reconnection is still needed leave read_ alone.
    if (needs && !neededReconnect_) {
        read_.reset();
        data_.reset();
        ++dataRevision_;
    }
    neededReconnect_ = needs;
    emit changed();
}

void GranolaMeetingStore::appear()
{
    transcript_->reset();
}

QCoro::Task<> GranolaMeetingStore::run(CancellationToken cancel)
{
    data_.reset();
    ++dataRevision_;
    transcript_->reset();
    emit changed();
    auto loading = loadDetail(cancel);
    auto loaded = co_await guardedAwait(this, std::move(loading), std::move(cancel));
    if (loaded && tab_ == u"transcript" && tokens_())
        loadTranscript(false);
}

QCoro::Task<> GranolaMeetingStore::loadDetail(CancellationToken cancel)
{
    auto request = [this](const QString& token) { return granola_.granolaMeeting(id_, token); };
    auto apply = [this](NativeGranolaDetail& meeting) {
        // A detail that arrives once the transcript needs a reconnect is dropped, so it cannot
        // refill the data_ that transcriptChanged() cleared.
        if (transcript_->needsReconnect())
            return;
        // Another meeting than the one asked for is refused.
        if (meeting.id != id_)
            throw APIError::invalidURL();
        data_ = std::move(meeting);
        ++dataRevision_;
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        // Revoked access yields no message: the transcript store carries the reconnect state
        // instead. Other failures leave data_ as it was.
        if (!accessRevoked(failure))
            return readerFailureMessage(failure, QStringLiteral("meeting"));
        data_.reset();
        ++dataRevision_;
        transcript_->requireReconnect();
        return std::nullopt;
    };
    co_await read_.runSignedIn(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

void GranolaMeetingStore::loadTranscript(bool more)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        return;
    transcript_->load(id_, *token, more, granola_);
}

void GranolaMeetingStore::setTab(const QString& tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    emit changed();
    if (tab_ == u"transcript")
        loadTranscript(false);
}

void GranolaMeetingStore::tokenChanged()
{
    read_.reset();
    data_.reset();
    ++dataRevision_;
    transcript_->reset();
    emit changed();
}

QCoro::Task<> GranolaMeetingStore::sheetDismissed()
{
    // Unlike run(), this keeps the current detail in place while the new one loads.
    transcript_->reset();
    auto loading = loadDetail();
    auto loaded = co_await guardedAwait(this, std::move(loading));
    if (loaded && data_ && tab_ == u"transcript")
        loadTranscript(false);
}

void GranolaMeetingStore::retryTranscript()
{
    // With text already present the retry asks for more of it; with none it starts from the
    // beginning.
    loadTranscript(transcript_->text().has_value());
}

void GranolaMeetingStore::loadMoreShown()
{
    loadTranscript(true);
}

QString GranolaMeetingStore::dateText() const
{
    return data_ ? GranolaMeetingsStore::dateLine(data_->date, data_->date_label) : QString();
}

QuibbHandoff GranolaMeetingStore::handoff() const
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("What did we decide, and what’s next?");
    handoff.title = data_ ? data_->title : QString();
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::granola;
    // Before the detail has loaded, the requested id still identifies the source, while title and
    // scope detail stay empty.
    source.id = data_ ? data_->id : id_;
    handoff.source = source;
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    handoff.scopeDetail = dateText();
    return handoff;
}

} // namespace tessary
