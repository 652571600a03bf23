#include "TessaryCore/google/GoogleSlidesReaderStore.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/google/NativeGoogleFileRead.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

using SlidesReader = GoogleSlidesReaderStore;
using Thumbnail = GoogleSlideThumbnailStore;

SlidesReader::GoogleSlidesReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_id(std::move(id)), m_token(std::move(token))
{
}

QCoro::Task<> SlidesReader::load(CancellationToken cancel)
{
    auto read =
        co_await readGoogleFile<NativeGooglePresentation>(*this, m_request, m_loading, m_error, m_id, std::move(cancel),
                                                          [this] { return m_client.presentation(m_id, m_token); });
    if (!read)
        co_return;
    if (!read.failed()) {
        m_presentation = std::move(*read);
        const auto& slides = m_presentation->slides;
        const bool kept = slides && std::any_of(slides->begin(), slides->end(), [&](const auto& s) {
                              return s.objectId == m_pageID;
                          });
        if (!kept)
            m_pageID = slides && !slides->empty() ? slides->front().objectId : QString();
    } else {
        if (NativeGoogleFilesInput::accessLost(read.failure()))
            m_presentation.reset();
        m_error = m_presentation ? QStringLiteral("Couldn’t refresh this presentation. Loaded slides are kept here.")
                                 : QStringLiteral("Couldn’t open this presentation. Check access and try again.");
    }
    m_loading = false;
    emit changed();
}

void SlidesReader::accessLost()
{
    m_presentation.reset();
    m_error = QStringLiteral("Google access changed. Restore access to view this presentation.");
    emit changed();
}

const NativeGooglePresentation::Slide* SlidesReader::currentSlide() const
{
    if (!m_presentation || !m_presentation->slides)
        return nullptr;
    for (const auto& slide : *m_presentation->slides)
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
    if (!m_presentation)
        return {};
    return m_presentation->title.isEmpty() ? QStringLiteral("Untitled presentation") : m_presentation->title;
}

std::optional<QUrl> SlidesReader::providerURL() const
{
    if (!m_presentation)
        return std::nullopt;
    const auto* slide = currentSlide();
    return NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::slides, m_presentation->presentationId,
                                              slide ? std::optional<QString>(slide->objectId) : std::nullopt);
}

Thumbnail::GoogleSlideThumbnailStore(GoogleFilesClient& client, QString id, QString pageID, QString token,
                                     std::function<void()> onAccessLost, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_id(std::move(id)), m_pageID(std::move(pageID)),
      m_token(std::move(token)), m_onAccessLost(std::move(onAccessLost))
{
}

QCoro::Task<> Thumbnail::load(CancellationToken cancel)
{
    if (m_loading)
        co_return;
    m_loading = true;
    m_url.reset();
    m_error = false;
    emit changed();
    auto guard = GenerationGuard(this, {}).cancelledBy(std::move(cancel));
    auto request = checkedGoogleCall<NativeGoogleSlideThumbnail>(
        NativeGoogleFilesInput::validPageID(m_pageID) && NativeGoogleFilesInput::validID(m_id),
        [this] { return m_client.thumbnail(m_id, m_pageID, m_token); });
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer.ownerAlive())
        co_return;
    bool lost = false;
    if (answer) {
        const std::optional<QUrl> url =
            answer.failed() ? std::nullopt : NativeGoogleFilesInput::secureURL(answer->contentUrl);
        if (url) {
            m_url = url;
        } else {
            lost = NativeGoogleFilesInput::accessLost(answer.failure());
            m_error = true;
        }
    }
    m_loading = false;
    emit changed();
    // Last: the reader replaces this thumbnail when it hears of it.
    if (answer.ownerAlive() && lost && m_onAccessLost)
        m_onAccessLost();
}

void Thumbnail::imageFailed()
{
    // The address stays until a retry asks for a new one.
    m_error = true;
    emit changed();
}

} // namespace tessary
