/*
 * Follows one phone call from loading to its finished recording. run() fetches the detail, then,
 * while the call is live, reads its event stream, and after a break waits, fetches again and
 * reopens it. Once the call has ended it fetches a last time and polls until the recording is no
 * longer processing. Details go through settle() and takeIn(), which replace the call, while
 * stream events go through apply(), which edits it in place. Starting a run cancels the one
 * before, and each wait can end the run when its answer comes back empty.
 */
#include "TessaryCore/calls/ConversationCallStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/calls/CancellableSleep.h"
#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/APIError.h"

#include <QJsonObject>

#include <algorithm>

namespace tessary {

namespace {

using std::chrono::milliseconds;

// A lost session, or a call that is gone or not the user's, ends the run for good.
bool isTerminal(const std::exception_ptr& error)
{
    // Rethrowing is how the type behind the pointer is found; the pointer must hold an exception,
    // as rethrowing a null one is undefined. A 401 reported as unauthorized, a 403 or a 404 is
    // final, while a 500 or any other exception type can be retried.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& api) {
        return api.kind() == APIError::Kind::unauthorized
               || (api.kind() == APIError::Kind::httpError && (api.statusCode() == 403 || api.statusCode() == 404));
    } catch (...) {
        return false;
    }
}

QJsonValue parseData(const QByteArray& data)
{
    try {
        return json::parse(data);
    } catch (const json::DecodeError& error) {
        // Rewrapped so that unreadable JSON surfaces as an APIError, like the other failures here.
        throw APIError::decodingError(ErrorValue::fromDecodeError(error));
    }
}

} // namespace

ConversationCallStore::ConversationCallStore(std::shared_ptr<PhoneCallClient> client, Clock& clock, QObject* parent)
    : QObject(parent), client_(std::move(client)), clock_(clock)
{
}

ConversationCallStore::~ConversationCallStore()
{
    // The run still waiting wakes up, finds itself cancelled and stops without touching us.
    runCancel_.cancel();
}

void ConversationCallStore::setCall(std::optional<PhoneCallDetail> call)
{
    // Moves with each whole replacement, even by an equal call; apply() adds lines without
    // touching it.
    ++transcriptReplacements_;
    call_ = std::move(call);
    emit changed(Field::call);
}

void ConversationCallStore::setFailed(bool failed)
{
    if (failed_ == failed)
        return;
    failed_ = failed;
    emit changed(Field::failed);
}

void ConversationCallStore::setReconnecting(bool reconnecting)
{
    if (reconnecting_ == reconnecting)
        return;
    reconnecting_ = reconnecting;
    emit changed(Field::reconnecting);
}

void ConversationCallStore::setArrivingTurn(std::optional<qsizetype> position)
{
    if (arrivingTurn_ == position)
        return;
    arrivingTurn_ = position;
    emit changed(Field::arrivingTurn);
}

void ConversationCallStore::beginReplay()
{
    // Counts how often each turn is already held, and must run before each stream is opened. If
    // the transcript holds the same line twice, its count is 2: the first two copies received are
    // skipped and the third is appended.
    baseline_.clear();
    received_.clear();
    if (!call_)
        return;
    for (const PhoneCallTurn& turn : call_->transcript)
        ++baseline_[turn];
}

void ConversationCallStore::apply(const PhoneCallEvent& event)
{
    if (!call_)
        return;
    // Everything is read before anything changes, so a bad event leaves the call as it was; the
    // call is changed in place, so a line costs the same however long the transcript is.
    std::optional<qsizetype> arriving = arrivingTurn_;

    if (event.name == u"turn") {
        PhoneCallTurn turn;
        try {
            turn = json::decode<PhoneCallTurn>(event.data);
        } catch (const json::DecodeError& error) {
            throw APIError::decodingError(ErrorValue::fromDecodeError(error));
        }
        // The first copies of a line the transcript already held are the stream's replay.
        if (++received_[turn] > baseline_.value(turn, 0)) {
            call_->transcript.push_back(std::move(turn));
            arriving = static_cast<qsizetype>(call_->transcript.size()) - 1;
        }
    } else if (event.name == u"connected" || event.name == u"ended") {
        const QJsonValue root = parseData(event.data);
        const QJsonObject object = root.toObject();
        // Data that is valid JSON but not an object changes no status, and a field that is missing
        // or of another type leaves the old value.
        if (root.isObject() && object.value(u"status").isString())
            call_->status = object.value(u"status").toString();
        if (event.name == u"ended") {
            const QJsonValue endedAt = object.value(u"ended_at");
            // An ended call always gets a completion time: the one sent, or the clock's current
            // time when there is none.
            call_->completedAt = root.isObject() && endedAt.isString()
                                     ? endedAt.toString()
                                     : formatInternetDateTime(clock_.now(), FractionalSeconds::none);
            if (root.isObject()) {
                if (object.value(u"duration_seconds").isDouble())
                    call_->durationSeconds = object.value(u"duration_seconds").toDouble();
                if (object.value(u"disposition").isString())
                    call_->disposition = object.value(u"disposition").toString();
                if (object.value(u"failure_reason").isString())
                    call_->failureReason = object.value(u"failure_reason").toString();
            }
            arriving.reset();
        }
    } else if (event.name == u"error") {
        throw APIError::httpError(503, QStringLiteral("Call updates unavailable."));
    }

    // The call is announced before the arriving position, so a listener that looks up that
    // position finds the turn already in the transcript.
    emit changed(Field::call);
    setArrivingTurn(arriving);
}

void ConversationCallStore::takeIn(const PhoneCallDetail& detail)
{
    if (!call_) {
        setCall(detail);
        return;
    }
    // The new detail is merged into a copy of the call held, which then replaces it in one step,
    // so listeners never see a half-merged call.
    PhoneCallDetail merged = *call_;
    merged.enrich(detail);
    setCall(std::move(merged));
}

ConversationCallStore::Outcome ConversationCallStore::settle(const PhoneCallDetail* detail,
                                                             const std::exception_ptr& error)
{
    // With a detail the error is not looked at; without one it must be set. A failure that can be
    // retried changes nothing, so the call already shown stays, while a terminal one removes it
    // and marks the store failed.
    if (detail) {
        takeIn(*detail);
        return Outcome::loaded;
    }
    if (!isTerminal(error))
        return Outcome::failed;
    setCall(std::nullopt);
    setFailed(true);
    return Outcome::terminal;
}

ConversationCallStore::Outcome ConversationCallStore::settle(GuardedAnswer<PhoneCallDetail>& answer)
{
    // The answer must not be empty, so callers test it before they settle it.
    return settle(answer.failed() ? nullptr : &*answer, answer.failure());
}

QCoro::Task<GuardedAnswer<PhoneCallDetail>> ConversationCallStore::fetch(QString token, QString id,
                                                                         CancellationToken cancel)
{
    // The token is copied into the request and moved only into the guard, so both follow the same
    // cancellation.
    auto pending = client_->detail(std::move(token), std::move(id), cancel);
    co_return co_await guardedAwait(this, std::move(pending), std::move(cancel));
}

QCoro::Task<> ConversationCallStore::wait(milliseconds duration, CancellationToken cancel)
{
    co_await sleepUnlessCancelled(clock_, duration, std::move(cancel));
}

QCoro::Task<> ConversationCallStore::run(QString id, QString token, CancellationToken cancel)
{
    // Checked before the previous run is cancelled, so a run that is cancelled from the start
    // doesn't disturb the current one.
    if (cancel.isCancelled())
        co_return;
    // The run before this one stops at its next wait: its token is cancelled.
    runCancel_.cancel();
    // Each run has its own token, so the next run or the destructor can stop it without cancelling
    // the caller's. A cancel from the caller is passed on by the callback below.
    const CancellationToken runCancel;
    runCancel_ = runCancel;
    struct Link {
        CancellationToken outer;
        quint64 key;
        // Runs on every way out of the coroutine, so the callback doesn't stay on the caller's
        // token after the run.
        ~Link() { outer.removeCallback(key); }
    };
    const Link link{cancel, cancel.onCancel([runCancel] { runCancel.cancel(); })};

    // Held by the coroutine itself, so the client outlives the waits even if the store is
    // destroyed meanwhile.
    const std::shared_ptr<PhoneCallClient> client = client_;
    const auto live = [this] { return call_ && call_->isActive(); };

    // A call shown for another call or account never stays on screen.
    if (!call_ || call_->callID != id || ownerToken_ != token)
        setCall(std::nullopt);
    ownerToken_ = token;
    setFailed(false);
    setArrivingTurn(std::nullopt);
    // A live call kept from an earlier run is shown as reconnecting until its stream is open.
    setReconnecting(live());

    auto loading = fetch(token, id, runCancel);
    auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    const Outcome first = settle(loaded);
    if (first == Outcome::terminal)
        co_return;
    // Without a live call to follow there is nothing to show.
    if (first == Outcome::failed && !live()) {
        setFailed(true);
        co_return;
    }

    // Remembered before the loop: a call that had already finished when loaded needs no final
    // fetch, as its detail is fresh.
    const bool wasLive = live();
    milliseconds delay = firstRetryDelay;
    while (live()) {
        // Repeated for each connection, because the transcript has grown or been merged since the
        // last one.
        beginReplay();
        auto opening = client->events(token, id, runCancel);
        auto opened = co_await guardedAwait(this, std::move(opening), runCancel);
        if (!opened)
            co_return;
        std::exception_ptr failure = opened.failure();
        if (!failure) {
            // Owned by this block, so the stream is destroyed before the wait and before the next
            // one opens.
            const std::unique_ptr<PhoneCallEventStream> stream = std::move(*opened);
            setReconnecting(false);
            for (;;) {
                auto pending = stream->next();
                auto event = co_await guardedAwait(this, std::move(pending), runCancel);
                if (!event)
                    co_return;
                if (event.failed()) {
                    failure = event.failure();
                    break;
                }
                // An empty event means the stream closed without an error. If the call is still
                // live it is reopened after the wait, without being marked as reconnecting here.
                if (!*event)
                    break;
                apply(**event);
                if ((*event)->name == u"ended")
                    break;
            }
        }
        if (failure) {
            if (settle(nullptr, failure) == Outcome::terminal)
                co_return;
            setReconnecting(true);
        }
        // Once the call has ended there is nothing to reopen, so the wait and the refresh are
        // skipped.
        if (!live())
            break;

        auto waiting = wait(delay, runCancel);
        if (!co_await guardedAwait(this, std::move(waiting), runCancel))
            co_return;
        // Picks up what was missed while no stream was open, including the end of the call. On a
        // failure that can be retried, the loop goes on with the call it has.
        auto refreshing = fetch(token, id, runCancel);
        auto refreshed = co_await std::move(refreshing);
        if (!refreshed)
            co_return;
        const Outcome outcome = settle(refreshed);
        if (outcome == Outcome::terminal)
            co_return;
        if (outcome == Outcome::failed)
            setReconnecting(true);
        // Doubles after each round up to the limit: the first delay, then twice, then four times
        // that.
        delay = std::min(delay * 2, maxRetryDelay);
    }
    setReconnecting(false);

    if (wasLive) {
        auto finalFetch = fetch(token, id, runCancel);
        auto last = co_await std::move(finalFetch);
        // Only a terminal failure stops here; after any other, the recording is still polled for
        // with the call as it stands.
        if (!last || settle(last) == Outcome::terminal)
            co_return;
    }

    // The recording of a finished call appears a little later.
    while (call_ && call_->isRecordingProcessing(clock_.now())) {
        auto waiting = wait(recordingPollInterval, runCancel);
        if (!co_await guardedAwait(this, std::move(waiting), runCancel))
            co_return;
        // Checked again after the wait, since the answer depends on the clock and the processing
        // period may have run out meanwhile; that saves a needless fetch.
        if (!call_ || !call_->isRecordingProcessing(clock_.now()))
            break;
        auto polling = fetch(token, id, runCancel);
        auto polled = co_await std::move(polling);
        // Other failures are passed over, and the next round tries again for as long as the call
        // counts as processing.
        if (!polled || settle(polled) == Outcome::terminal)
            co_return;
    }
}

} // namespace tessary
