#include "Tessary/ui/miniapp/MiniAppImageLoader.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/ReplyWait.h"
#include "TessaryCore/net/SessionFreeRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tessary {

MiniAppImageLoader::MiniAppImageLoader(QObject* parent) : MiniAppImageLoader(Limits{}, parent) { }

MiniAppImageLoader::MiniAppImageLoader(Limits limits, QObject* parent)
    : QObject(parent), limits_(limits), network_(new QNetworkAccessManager(this))
{
    // A manager of its own, with an empty cookie jar that the requests neither read nor fill: the
    // application's session, cookies and cache never reach these requests.
}

MiniAppImageLoader::~MiniAppImageLoader()
{
    // Each read wakes as its transfer ends here, and finds the loader going.
    closing_ = true;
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
    leaveSessionOut(request);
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
    // Read as it arrives, with the network layer holding little for it, so an endless answer
    // stops at the cap; the whole transfer has a deadline too (the transfer timeout resets on
    // every byte).
    [](QPointer<MiniAppImageLoader> self, QNetworkReply* reply, QUrl url, ReadLimits limits) -> QCoro::Task<> {
        std::optional<QByteArray> body;
        try {
            body = co_await readWholeReply(reply, limits);
        } catch (const APIError&) {
        }
        if (self && !self->closing_)
            self->finish(reply, url, std::move(body));
    }(QPointer<MiniAppImageLoader>(this), reply, url, ReadLimits{limits_.maxBytes, limits_.timeout});
}

void MiniAppImageLoader::finish(QNetworkReply* reply, const QUrl& url, std::optional<QByteArray> body)
{
    replies_.remove(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!body || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        emit failed(url);
        return;
    }
    decode(url, std::move(*body));
}

void MiniAppImageLoader::decode(const QUrl& url, QByteArray bytes)
{
    auto future =
        DecodingService::shared().decode(std::move(bytes), PicturePurpose::bubble, {}, Qt::KeepAspectRatio, this);
    DecodingService::deliver(future, this, [this, url](const Picture& picture) {
        if (picture.ok())
            emit loaded(url, picture.image);
        else
            emit failed(url);
    });
}

} // namespace tessary
