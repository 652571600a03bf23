#include "Tessary/ui/miniapp/MiniAppImageLoader.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tessary {

MiniAppImageLoader::MiniAppImageLoader(QObject* parent) : MiniAppImageLoader(Limits{}, parent) {}

MiniAppImageLoader::MiniAppImageLoader(Limits limits, QObject* parent)
    : QObject(parent), limits_(limits), network_(new QNetworkAccessManager(this))
{
    // A manager of its own, with an empty cookie jar that the requests neither read nor fill: the
    // application's session, cookies and cache never reach these requests.
}

MiniAppImageLoader::~MiniAppImageLoader()
{
    for (QNetworkReply* reply : replies_.keys()) {
        reply->disconnect(this);
        reply->abort();
    }
}

void MiniAppImageLoader::load(const QUrl& url)
{
    if (asked_.contains(url))
        return;
    asked_.insert(url);
    if (!MiniAppLinkRule::allowsImage(url)) {
        emit failed(url);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.maxRedirects);
    request.setTransferTimeout(int(limits_.timeout.count()));
    QNetworkReply* reply = network_->get(request);
    replies_.insert(reply, url);

    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (MiniAppLinkRule::allowsImage(reply->url().resolved(target)))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The size is checked as it arrives, so an endless answer stops at the cap.
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        if (received > limits_.maxBytes || total > limits_.maxBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    // The transfer timeout resets on every byte; this bounds the whole transfer.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(limits_.timeout);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { finish(reply, url); });
}

void MiniAppImageLoader::loadData(const QUrl& url)
{
    if (asked_.contains(url))
        return;
    asked_.insert(url);
    auto bytes = dataURLBytes(url);
    if (!bytes || bytes->size() > limits_.maxBytes) {
        emit failed(url);
        return;
    }
    decode(url, std::move(*bytes));
}

void MiniAppImageLoader::finish(QNetworkReply* reply, const QUrl& url)
{
    replies_.remove(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300 || reply->property("tooLarge").toBool()
        || reply->bytesAvailable() > limits_.maxBytes) {
        emit failed(url);
        return;
    }
    decode(url, reply->readAll());
}

void MiniAppImageLoader::decode(const QUrl& url, QByteArray bytes)
{
    auto future = DecodingService::shared().decode(std::move(bytes), PicturePurpose::bubble, {}, Qt::KeepAspectRatio, this);
    DecodingService::deliver(future, this, [this, url](const Picture& picture) {
        if (picture.ok())
            emit loaded(url, picture.image);
        else
            emit failed(url);
    });
}

std::optional<QByteArray> MiniAppImageLoader::dataURLBytes(const QUrl& url)
{
    if (url.scheme().toLower() != QLatin1StringView("data"))
        return std::nullopt;
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    const qsizetype comma = path.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray meta = path.left(comma).trimmed().toLower();
    const QByteArray payload = QByteArray::fromPercentEncoding(path.mid(comma + 1));
    if (meta.endsWith(";base64")) {
        auto decoded = QByteArray::fromBase64Encoding(payload.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return payload;
}

} // namespace tessary
