/*
 * Joins transcript pages into one text and decides after each answer whether another page may be
 * asked for. load() fetches the first page or the one at nextOffset_, and its apply step appends,
 * cuts at the bound and keeps an offset only when it leads further. Lost access goes through
 * requireReconnect(), after which load() does nothing until reset().
 */
#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"

#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

NativeGranolaTranscriptStore::NativeGranolaTranscriptStore(QObject* parent, qsizetype maxTextUnits)
    : ChangeNotifier(parent), maxTextUnits_(maxTextUnits)
{
}

void NativeGranolaTranscriptStore::clear(bool reconnect)
{
    read_.reset();
    ++textEpoch_;
    text_.reset();
    nextOffset_.reset();
    limited_ = false;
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
    if (read_.busy() || needsReconnect_)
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
    auto request = api.granolaTranscript(id, offset, token);
    auto apply = [this, more, offset](NativeGranolaTranscriptPage& page) {
        // The offset must move forward: a page asked for at 100 that names 100 again would be
        // fetched over and over.
        const bool usableNext =
            page.truncated && !page.transcript.isEmpty() && page.next_offset && *page.next_offset > offset;
        if (more && text_) {
            text_->append(page.transcript);
        } else {
            text_ = std::move(page.transcript);
            ++textEpoch_;
        }
        // Text exactly at the bound takes this branch only when a usable page would follow.
        if (text_->size() > maxTextUnits_ || (usableNext && text_->size() >= maxTextUnits_)) {
            // The bound: what is kept ends at a whole character and the rest is not asked for.
            if (text_->size() > maxTextUnits_) {
                qsizetype cut = maxTextUnits_;
                // The bound counts UTF-16 units. With a bound of 4 and a surrogate pair at 3 and
                // 4, the unit at 4 is the second half, so the cut moves to 3 and the pair goes
                // whole.
                if (cut > 0 && text_->at(cut).isLowSurrogate())
                    --cut;
                text_->truncate(cut);
            }
            nextOffset_.reset();
            limited_ = true;
        } else if (usableNext) {
            nextOffset_ = page.next_offset;
            limited_ = false;
        } else {
            nextOffset_.reset();
            // Truncated with no usable next page: the text ends early, and the paging with it.
            limited_ = page.truncated;
        }
    };
    auto message = [](const std::exception_ptr& failure) {
        return readerFailureMessage(failure, QStringLiteral("transcript"));
    };
    auto lose = [this] { requireReconnect(); };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply),
                       failureOrLostAccess(std::move(message), std::move(lose)));
}

} // namespace tessary
