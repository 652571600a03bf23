#include "Tessary/features/chat/ConversationLibraryThumbnailStore.h"

#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

using Thumbnail = ConversationLibraryThumbnail;

QCoro::Task<Thumbnail::Preview> awaited(QFuture<Thumbnail::Preview> decoding)
{
    co_return co_await std::move(decoding);
}

} // namespace

ConversationLibraryThumbnailStore::ConversationLibraryThumbnailStore(ConversationLibraryItem item, bool naturalRatio,
                                                                     Token token, Fetch fetch, QObject* parent)
    : QObject(parent), item_(std::move(item)), naturalRatio_(naturalRatio), token_(std::move(token)),
      fetch_(std::move(fetch)), kind_(Thumbnail::kindOf(item_.file.filename))
{
}

ConversationLibraryThumbnailView* ConversationLibraryThumbnailStore::tile(ConversationLibraryItem item,
                                                                          bool naturalRatio,
                                                                          std::function<void()> onImageReady,
                                                                          AppState* appState, Fetch fetch,
                                                                          QWidget* parent)
{
    QPointer<AppState> state(appState);
    auto* store = new ConversationLibraryThumbnailStore(
        std::move(item), naturalRatio,
        [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; }, std::move(fetch));
    auto* view = new ConversationLibraryThumbnailView(store, std::move(onImageReady), parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, store, [store](AppState::Field field) {
            if (field == AppState::Field::token)
                store->sessionChanged();
            else
                emit store->changed();
        });
    }
    return view;
}

bool ConversationLibraryThumbnailStore::current() const
{
    return loadedToken_ == (token_ ? token_() : std::nullopt);
}

void ConversationLibraryThumbnailStore::shown()
{
    shown_ = true;
    fetch();
}

void ConversationLibraryThumbnailStore::hidden()
{
    shown_ = false;
    generation_.advance();
}

void ConversationLibraryThumbnailStore::sessionChanged()
{
    if (shown_)
        fetch();
    emit changed();
}

void ConversationLibraryThumbnailStore::fetch()
{
    generation_.advance();
    image_ = QImage();
    pictureSize_ = QSize();
    snippet_.reset();
    loadedToken_.reset();
    emit changed();
    if (kind_ == Thumbnail::Kind::other)
        return;
    const auto token = token_ ? token_() : std::nullopt;
    if (!token)
        return;
    if (!QUrl(item_.file.url, QUrl::StrictMode).isValid() || item_.file.url.isEmpty())
        return;
    run(*token);
}

QCoro::Task<> ConversationLibraryThumbnailStore::run(QString token)
{
    const bool natural = Thumbnail::natural(naturalRatio_, kind_);
    std::optional<QCoro::Task<QByteArray>> loading;
    if (natural && fetch_.loadFileData)
        loading.emplace(fetch_.loadFileData(item_.file, token));
    else if (fetch_.downloadFile)
        loading.emplace(fetch_.downloadFile(QUrl(item_.file.url, QUrl::StrictMode), token, QUuid::createUuid()));
    else
        co_return;
    // A fetch replaced by a newer one, dropped by the tile hiding, or finished under another session,
    // changes nothing.
    const auto session = [this] { return token_ ? token_() : std::nullopt; };
    auto guard = GenerationGuard(this, {&generation_}).account(session);
    auto bytes = co_await guardedAwait(std::move(guard), std::move(*loading));
    if (!bytes || bytes.failed())
        co_return;
    auto decoding = awaited(DecodingService::shared().run(
        [kind = kind_, data = *bytes, fit = Thumbnail::decodedSize(naturalRatio_, kind_)] {
            return Thumbnail::preview(kind, data, fit);
        },
        this));
    auto decodeGuard = GenerationGuard(this, {&generation_}).account(session);
    auto preview = co_await guardedAwait(std::move(decodeGuard), std::move(decoding));
    if (!preview || preview.failed())
        co_return;
    image_ = preview->image;
    pictureSize_ = preview->pictureSize;
    snippet_ = preview->snippet;
    const bool first = loadedToken_ != std::optional<QString>(token);
    loadedToken_ = token;
    emit changed();
    if (first && !image_.isNull())
        emit imageReady();
}

} // namespace tessary
