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
        slides && std::any_of(slides->begin(), slides->end(), [&](const auto& s) { return s.objectId == m_pageID; });
    if (!kept)
        m_pageID = slides && !slides->empty() ? slides->front().objectId : QString();
}

const NativeGooglePresentation::Slide* SlidesReader::currentSlide() const
{
    const auto& shown = presentation();
    if (!shown || !shown->slides)
        return nullptr;
    for (const auto& slide : *shown->slides)
        if (slide.objectId == m_pageID)
            return &slide;
    return nullptr;
}

QString SlidesReader::slideLabel(qsizetype position, qsizetype count)
{
    return QStringLiteral("Slide %1 of %2").arg(position).arg(count);
}

QString SlidesReader::shownTitle() const
{
    const auto& shown = presentation();
    if (!shown)
        return {};
    return shown->title.isEmpty() ? QStringLiteral("Untitled presentation") : shown->title;
}

std::optional<QUrl> SlidesReader::providerURL() const
{
    if (!presentation())
        return std::nullopt;
    const auto* slide = currentSlide();
    return NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::slides, presentation()->presentationId,
                                              slide ? std::optional<QString>(slide->objectId) : std::nullopt);
}

Thumbnail::GoogleSlideThumbnailStore(GoogleFilesClient& client, QString id, QString pageID, QString token,
                                     std::function<void()> onAccessLost, QObject* parent)
    : GoogleReaderPartStore(std::move(onAccessLost), parent), m_client(client), m_id(std::move(id)),
      m_pageID(std::move(pageID)), m_token(std::move(token))
{
}

QCoro::Task<> Thumbnail::load(CancellationToken cancel)
{
    // Each read asks for a fresh address.
    if (!loading())
        m_url.reset();
    co_await read<NativeGoogleSlideThumbnail>(
        NativeGoogleFilesInput::validPageID(m_pageID) && NativeGoogleFilesInput::validID(m_id),
        [this] { return m_client.thumbnail(m_id, m_pageID, m_token); }, std::move(cancel),
        [this](NativeGoogleSlideThumbnail& answer) {
            m_url = NativeGoogleFilesInput::secureURL(answer.contentUrl);
            return m_url.has_value();
        });
}

void Thumbnail::imageFailed()
{
    // The address stays until a retry asks for a new one.
    showFailed();
}

} // namespace tessary
