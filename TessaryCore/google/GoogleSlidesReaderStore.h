#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/google/GoogleEditorReaderStore.h"
#include "TessaryCore/google/GoogleFilesClient.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

struct GoogleSlidesReading {
    using Record = NativeGooglePresentation;
    static QCoro::Task<Record> fetch(GoogleFilesClient& client, const QString& id, const QString& token)
    {
        return client.presentation(id, token);
    }
    static QString refreshFailed()
    {
        return QStringLiteral("Couldn’t refresh this presentation. Loaded slides are kept here.");
    }
    static QString openFailed()
    {
        return QStringLiteral("Couldn’t open this presentation. Check access and try again.");
    }
    static QString accessChanged()
    {
        return QStringLiteral("Google access changed. Restore access to view this presentation.");
    }
};

// One presentation: its slides, the chosen slide (kept across refreshes while it exists), its
// text and the hand-off. Main thread only.
class GoogleSlidesReaderStore : public GoogleEditorReaderStore<GoogleSlidesReading> {
    Q_OBJECT
public:
    GoogleSlidesReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent = nullptr);

    const std::optional<NativeGooglePresentation>& presentation() const { return record(); }
    const QString& pageID() const { return pageID_; }

    void setPageID(const QString& pageID) { assign(pageID_, pageID); }

    const NativeGooglePresentation::Slide* currentSlide() const;
    // "Slide 3 of 12".
    static QString slideLabel(qsizetype position, qsizetype count);
    QString shownTitle() const;
    std::optional<QUrl> providerURL() const;

private:
    void received(const NativeGooglePresentation& fresh) override;

    QString pageID_;
};

// The address of one slide's picture, asked for afresh each time it comes on screen.
class GoogleSlideThumbnailStore : public GoogleReaderPartStore {
    Q_OBJECT
public:
    GoogleSlideThumbnailStore(GoogleFilesClient& client, QString id, QString pageID, QString token,
                              std::function<void()> onAccessLost, QObject* parent = nullptr);

    const std::optional<QUrl>& url() const { return url_; }
    QCoro::Task<> load(CancellationToken cancel = {});
    // The picture at the address could not be fetched or decoded.
    void imageFailed();

private:
    GoogleFilesClient& client_;
    const QString id_;
    const QString pageID_;
    const QString token_;
    std::optional<QUrl> url_;
};

} // namespace tessary
