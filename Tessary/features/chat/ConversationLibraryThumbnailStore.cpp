/*
 * Loads the preview behind one file tile and ties it to the session it was fetched under. Showing
 * the tile or changing the session leads to fetch(), which clears the old preview and starts
 * run(); that downloads, decodes and fills in the result through read_. The token noted with the
 * result is what current() compares with the session's token, so a view can tell a preview of this
 * session from a leftover.
 */
#include "Tessary/features/chat/ConversationLibraryThumbnailStore.h"

#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"
#include "Tessary/platform/media/DecodeOnceLoaded.h"
#include "Tessary/state/AppState.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>

namespace tessary {

namespace {

using Thumbnail = ConversationLibraryThumbnail;

} // namespace

// kind_ is worked out from item_, not from the moved-from parameter, so item_ has to stay declared
// before kind_.
ConversationLibraryThumbnailStore::ConversationLibraryThumbnailStore(ConversationLibraryItem item, bool naturalRatio,
                                                                     Token token, Fetch fetch, QObject* parent)
    : ChangeNotifier(parent), item_(std::move(item)), naturalRatio_(naturalRatio), token_(std::move(token)),
      fetch_(std::move(fetch)), kind_(Thumbnail::kindOf(item_.file.filename))
{
    // A missing token function counts as signed out, here and in current() and fetch().
    read_.account([this] { return token_ ? token_() : std::nullopt; });
}

ConversationLibraryThumbnailView* ConversationLibraryThumbnailStore::tile(ConversationLibraryItem item,
                                                                          bool naturalRatio,
                                                                          std::function<void()> onImageReady,
                                                                          AppState* appState, Fetch fetch,
                                                                          QWidget* parent)
{
    // The token function may be called after the app state is gone; the guarded pointer then
    // yields no token.
    QPointer<AppState> state(appState);
    auto* store = new ConversationLibraryThumbnailStore(
        std::move(item), naturalRatio,
        [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; }, std::move(fetch));
    auto* view = new ConversationLibraryThumbnailView(store, std::move(onImageReady), parent);
    if (state) {
        // The store is the connection's context, so the connection ends with it. Only a token
        // change fetches again; other changes just have the tile redrawn.
        QObject::connect(state, &AppState::didChange, store, [store](AppState::Field field) {
            if (field == AppState::Field::token)
                store->sessionChanged();
            else
                emit store->changed();
        });
    }
    return view;
}

// Signed out with nothing loaded also compares equal, so true does not mean there is a preview to
// show.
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
    // Drops the running read but keeps the preview already loaded; the next shown() clears it and
    // fetches anew.
    read_.reset();
}

void ConversationLibraryThumbnailStore::sessionChanged()
{
    if (shown_)
        fetch();
    // Also needed while hidden, when nothing is fetched: the new token alone can change what
    // current() answers.
    emit changed();
}

void ConversationLibraryThumbnailStore::fetch()
{
    // The old read is dropped before the fields are cleared, and changed() goes out before the
    // early returns, so a tile that can't fetch still loses its old preview.
    read_.reset();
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
    // The returned task is not kept: QCoro starts a coroutine at once and lets it run on.
    run(*token);
}

QCoro::Task<> ConversationLibraryThumbnailStore::run(QString token)
{
    const bool natural = Thumbnail::natural(naturalRatio_, kind_);
    std::optional<QCoro::Task<QByteArray>> loading;
    // Natural tiles prefer loadFileData and fall back to downloadFile. With neither, the
    // placeholder stays.
    if (natural && fetch_.loadFileData)
        loading.emplace(fetch_.loadFileData(item_.file, token));
    else if (fetch_.downloadFile)
        loading.emplace(fetch_.downloadFile(QUrl(item_.file.url, QUrl::StrictMode), token, QUuid::createUuid()));
    else
        co_return;
    // Captures plain values instead of the store, because the decoding runs off the main thread.
    auto decode = [kind = kind_, fit = Thumbnail::decodedSize(naturalRatio_, kind_)](const QByteArray& data) {
        return Thumbnail::preview(kind, data, fit);
    };
    auto fetching = decodeOnceLoaded(std::move(*loading), this, std::move(decode));
    bool firstPicture = false;
    auto show = [this, token, &firstPicture](Thumbnail::Preview& preview) {
        image_ = preview.image;
        pictureSize_ = preview.pictureSize;
        snippet_ = preview.snippet;
        // Has to come before loadedToken_ takes the new token; after that the comparison could
        // never be true.
        firstPicture = loadedToken_ != std::optional<QString>(token) && !image_.isNull();
        loadedToken_ = token;
    };
    // A failure leaves the placeholder.
    auto quiet = [](const std::exception_ptr&) { return std::optional<QString>(); };
    auto reading = read_.run(std::move(fetching), {}, std::move(show), std::move(quiet));
    const StoreRead::Outcome outcome = co_await std::move(reading);
    // Emitted only once the read was applied, so a dropped or failed fetch does not resize the
    // tile.
    if (outcome == StoreRead::Outcome::applied && firstPicture)
        emit imageReady();
}

} // namespace tessary
