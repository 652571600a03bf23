/*
 * Holds the chosen slide of a presentation and fetches the address of a slide's picture. The
 * choice is an object id, not a position, so it survives slides being added or reordered when a
 * fresh presentation arrives. The current slide and the provider link are worked out from that id
 * on each call. The thumbnail store serves one slide and keeps its address apart from the
 * presentation.
 */
#include "TessaryCore/google/GoogleSlidesReaderStore.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/google/NativeGoogleFileRead.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

using SlidesReader = GoogleSlidesReaderStore;
using Thumbnail = GoogleSlideThumbnailStore;

SlidesReader::GoogleSlidesReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
    : GoogleEditorReaderStore(client, std::move(id), std::move(token), parent)
{
}

void SlidesReader::received(const NativeGooglePresentation& fresh)
{
    const auto& slides = fresh.slides;
    const bool kept =
        slides && std::any_of(slides->begin(), slides->end(), [&](const auto& s) { return s.objectId == pageID_; });
    // With the chosen slide gone, the first one takes over; a presentation without slides leaves
    // the id empty.
    if (!kept)
        pageID_ = slides && !slides->empty() ? slides->front().objectId : QString();
}

// The pointer aims into the stored presentation, so don't hold it across a refresh. An id that
// matches no slide gives null here, with no fallback to the first slide.
const NativeGooglePresentation::Slide* SlidesReader::currentSlide() const
{
    const auto& shown = presentation();
    if (!shown || !shown->slides)
        return nullptr;
    for (const auto& slide : *shown->slides)
        if (slide.objectId == pageID_)
            return &slide;
    return nullptr;
}

QString SlidesReader::slideLabel(qsizetype position, qsizetype count)
{
    // The position is printed as given, so a caller counting from zero adds one: index 2 of 12 is
    // passed as 3.
    return QStringLiteral("Slide %1 of %2").arg(position).arg(count);
}

QString SlidesReader::shownTitle() const
{
    const auto& shown = presentation();
    if (!shown)
        return {};
    // An empty result means nothing is loaded yet, while a loaded presentation without a title
    // gets the placeholder.
    return shown->title.isEmpty() ? QStringLiteral("Untitled presentation") : shown->title;
}

std::optional<QUrl> SlidesReader::providerURL() const
{
    if (!presentation())
        return std::nullopt;
    const auto* slide = currentSlide();
    // Without a current slide the link is asked for the presentation as a whole.
    return NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::slides, presentation()->presentationId,
                                              slide ? std::optional<QString>(slide->objectId) : std::nullopt);
}

Thumbnail::GoogleSlideThumbnailStore(GoogleFilesClient& client, QString id, QString pageID, QString token,
                                     std::function<void()> onAccessLost, QObject* parent)
    : GoogleReaderPartStore(std::move(onAccessLost), parent), client_(client), id_(std::move(id)),
      pageID_(std::move(pageID)), token_(std::move(token))
{
}

QCoro::Task<> Thumbnail::load(CancellationToken cancel)
{
    // Each read asks for a fresh address.
    if (!loading())
        url_.reset();
    co_await read<NativeGoogleSlideThumbnail>(
        NativeGoogleFilesInput::validPageID(pageID_) && NativeGoogleFilesInput::validID(id_),
        [this] { return client_.thumbnail(id_, pageID_, token_); }, std::move(cancel),
        [this](NativeGoogleSlideThumbnail& answer) {
            url_ = NativeGoogleFilesInput::secureURL(answer.contentUrl);
            // An answer whose address is missing or refused is reported as not usable, and url_ is
            // then empty.
            return url_.has_value();
        });
}

void Thumbnail::imageFailed()
{
    // The address stays until a retry asks for a new one.
    showFailed();
}

} // namespace tessary
