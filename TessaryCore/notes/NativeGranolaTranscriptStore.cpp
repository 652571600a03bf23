#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"

#include "TessaryCore/connectors/NativeNotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <exception>

namespace tessary {

NativeGranolaTranscriptStore::NativeGranolaTranscriptStore(QObject* parent, qsizetype maxTextUnits)
    : ChangeNotifier(parent), maxTextUnits_(maxTextUnits)
{
}

void NativeGranolaTranscriptStore::clear(bool reconnect)
{
    generation_.advance();
    ++textEpoch_;
    text_.reset();
    nextOffset_.reset();
    limited_ = false;
    loading_ = false;
    error_.reset();
    needsReconnect_ = reconnect;
    emit changed();
}

void NativeGranolaTranscriptStore::reset()
{
    clear(false);
}

void NativeGranolaTranscriptStore::requireReconnect()
{
    clear(true);
}

QCoro::Task<> NativeGranolaTranscriptStore::load(QString id, QString token, bool more, GranolaClient& api,
                                                 CancellationToken cancel)
{
    if (loading_ || needsReconnect_)
        co_return;
    qint64 offset = 0;
    if (!more) {
        if (text_)
            co_return;
    } else {
        if (!nextOffset_)
            co_return;
        offset = *nextOffset_;
    }
    const qint64 own = generation_.value();
    const GenerationGuard guard(this, {&generation_});
    loading_ = true;
    error_.reset();
    emit changed();

    std::optional<NativeGranolaTranscriptPage> page;
    std::exception_ptr failure;
    try {
        auto request = api.granolaTranscript(id, offset, token);
        page = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard.ownerAlive())
        co_return;
    if (guard.isCurrent() && !cancel.isCancelled()) {
        if (page) {
            const bool usableNext =
                page->truncated && !page->transcript.isEmpty() && page->next_offset && *page->next_offset > offset;
            if (more && text_) {
                text_->append(page->transcript);
            } else {
                text_ = std::move(page->transcript);
                ++textEpoch_;
            }
            if (text_->size() > maxTextUnits_ || (usableNext && text_->size() >= maxTextUnits_)) {
                // The bound: what is kept ends at a whole character and the rest is not asked for.
                if (text_->size() > maxTextUnits_) {
                    qsizetype cut = maxTextUnits_;
                    if (cut > 0 && text_->at(cut).isLowSurrogate())
                        --cut;
                    text_->truncate(cut);
                }
                nextOffset_.reset();
                limited_ = true;
            } else if (usableNext) {
                nextOffset_ = page->next_offset;
                limited_ = false;
            } else {
                nextOffset_.reset();
                limited_ = page->truncated;
            }
        } else if (accessRevoked(failure)) {
            requireReconnect();
        } else {
            error_ = readerFailureMessage(failure, QStringLiteral("transcript"));
        }
    }
    if (generation_.isCurrent(own))
        loading_ = false;
    emit changed();
}

} // namespace tessary
