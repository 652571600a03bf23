#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/dictation/QuilletService.h"
#include "TessaryCore/net/LazyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace tessary {

class APIClient;

// The dictation service: recordings uploaded as multipart forms, jobs polled, style previews.
// Its own session and headers, apart from the application's client; only the two app-wide
// reactions (ended session on 401, waitlist on 403) go through `app`. Every failure is a
// QuilletProblem (or QuilletCancelled when `cancel` fired), a body that is not the record a
// json::DecodeError. No state between requests.
class QuilletAPI {
public:
    static constexpr std::chrono::milliseconds requestTimeout{60000};
    static constexpr qint64 maxAnswerBytes = 1024 * 1024;

    QuilletAPI(QUrl baseURL, std::shared_ptr<QNetworkAccessManager> session, APIClient* app = nullptr);

    // The production service (or the local stand-in when the run points there), on a session of its own.
    static QUrl serviceBaseURL();

    const QUrl& baseURL() const { return baseURL_; }
    QNetworkAccessManager& session() const { return session_.manager(); }
    // The base URL with `path` appended as path components.
    QUrl endpoint(const QString& path) const;

    QCoro::Task<QuilletTranscription> upload(QUuid dictation, QByteArray audio, QString token,
                                             std::optional<DictationStyle> style, CancellationToken cancel = {}) const;
    // The recording read from a file first, off the main thread.
    QCoro::Task<QuilletTranscription> uploadFile(QUuid dictation, QString path, QString token,
                                                 std::optional<DictationStyle> style,
                                                 CancellationToken cancel = {}) const;
    QCoro::Task<QuilletTranscription> transcription(QUuid dictation, QString token,
                                                    CancellationToken cancel = {}) const;
    QCoro::Task<QString> preview(QString text, DictationStyle style, QString token,
                                 CancellationToken cancel = {}) const;

private:
    struct Request {
        QUrl url;
        QByteArray method;
        QByteArray contentType;
        QByteArray body;
    };
    QCoro::Task<QByteArray> send(Request request, QString token, CancellationToken cancel) const;

    QUrl baseURL_;
    mutable LazyNetworkAccess session_;
    APIClient* app_;
};

} // namespace tessary
