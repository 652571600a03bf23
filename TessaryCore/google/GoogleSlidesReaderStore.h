#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/google/GoogleFilesClient.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// One presentation: its slides, the chosen slide (kept across refreshes while it exists), its
// text and the hand-off. Main thread only.
class GoogleSlidesReaderStore : public ChangeNotifier {
    Q_OBJECT
public:
    GoogleSlidesReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent = nullptr);

    const QString& id() const { return m_id; }
    const std::optional<NativeGooglePresentation>& presentation() const { return m_presentation; }
    const QString& pageID() const { return m_pageID; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    void setPageID(const QString& pageID) { assign(m_pageID, pageID); }
    QCoro::Task<> load(CancellationToken cancel = {});
    // The slide picture lost Google access.
    void accessLost();

    const NativeGooglePresentation::Slide* currentSlide() const;
    // "Slide 3 of 12".
    static QString slideLabel(qsizetype position, qsizetype count);
    QString shownTitle() const;
    std::optional<QUrl> providerURL() const;

private:
    GoogleFilesClient& m_client;
    const QString m_id;
    const QString m_token;
    std::optional<NativeGooglePresentation> m_presentation;
    QString m_pageID;
    bool m_loading = false;
    std::optional<QString> m_error;
    Generation m_request;
};

// The address of one slide's picture, asked for afresh each time it comes on screen.
class GoogleSlideThumbnailStore : public ChangeNotifier {
    Q_OBJECT
public:
    GoogleSlideThumbnailStore(GoogleFilesClient& client, QString id, QString pageID, QString token,
                              std::function<void()> onAccessLost, QObject* parent = nullptr);

    const std::optional<QUrl>& url() const { return m_url; }
    bool loading() const { return m_loading; }
    bool error() const { return m_error; }
    QCoro::Task<> load(CancellationToken cancel = {});
    // The picture at the address could not be fetched or decoded.
    void imageFailed();

private:
    GoogleFilesClient& m_client;
    const QString m_id;
    const QString m_pageID;
    const QString m_token;
    std::function<void()> m_onAccessLost;
    std::optional<QUrl> m_url;
    bool m_loading = false;
    bool m_error = false;
};

} // namespace tessary
