/*
 * Runs one update check at a time: it reads the feed, picks a release later than the running
 * version, checks that release's signed statement, downloads the package and hands it to the
 * driver as an offer. A package is fetched only after its address, size and signature have passed,
 * and its bytes are then held against the signed size and digest. The checking_ flag spans the
 * whole run. startUpdater() has to come first, since canCheckForUpdates() refuses until then.
 */
#include "QuibbUpdater/updater/DesktopUpdaterController.h"

#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QPointer>

#include <sodium.h>

namespace tessary {

namespace {

const QString kFeedTitle = QStringLiteral("Couldn\u2019t check for updates.");
const QString kFeedMessage = QStringLiteral("The update feed couldn\u2019t be read. Try again later.");
const QString kDownloadTitle = QStringLiteral("Couldn\u2019t download the update.");
// Used for both refusals: a signature that fails before the download, and a package whose size or
// digest differs after it.
const QString kRefusedTitle = QStringLiteral("The update was refused.");
const QString kRefusedMessage = QStringLiteral(
    "Its signature doesn\u2019t match Tessary\u2019s key, so it wasn\u2019t offered. Nothing was installed.");

// "https" exactly as written: a look-alike scheme in capitals is not taken for it.
bool isHttps(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && address.startsWith(QLatin1String("https://")) && !url.host().isEmpty();
}

bool verifies(const QByteArray& message, const QByteArray& signature, const QByteArray& key)
{
    // libsodium takes the signature and the key as bare pointers, so a short array would be read
    // past its end; the sizes are compared first. sodium_init() may be called again and again: it
    // answers 1 once it has run, and only a negative result is a failure.
    if (signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData()))
           == 0;
}

} // namespace

DesktopUpdaterController::Settings DesktopUpdaterController::deployment()
{
    Settings settings;
    settings.feed = qEnvironmentVariableIsSet(feedVariable) ? qEnvironmentVariable(feedVariable)
                                                            : QStringLiteral(TESSARY_DEPLOYMENT_UPDATE_FEED);
    const QByteArray key = qEnvironmentVariableIsSet(publicKeyVariable) ? qgetenv(publicKeyVariable)
                                                                        : QByteArray(TESSARY_DEPLOYMENT_UPDATE_KEY);
    // Decoding reports no error here. A missing or cut key comes out with another length than 32
    // bytes, and canCheckForUpdates() then stays false.
    settings.publicKey = QByteArray::fromBase64(key.trimmed());
    const AppBundle bundle = AppBundle::main();
    settings.currentVersion = bundle.infoDictionary->value(QStringLiteral("CFBundleShortVersionString")).toString();
    return settings;
}

DesktopUpdaterController::DesktopUpdaterController(Settings settings, UpdateUserDriver* driver, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), driver_(driver)
{
    // A redirect is not followed but comes back as a 3xx reply, which check() treats as a failed
    // fetch.
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool DesktopUpdaterController::canCheckForUpdates() const
{
    return started_ && !checking_ && isHttps(settings_.feed)
           && settings_.publicKey.size() == crypto_sign_PUBLICKEYBYTES;
}

void DesktopUpdaterController::checkForUpdates()
{
    // A QCoro task starts with the call and goes on after the returned object is dropped, so
    // nothing waits for it here.
    if (canCheckForUpdates())
        check();
}

QCoro::Task<> DesktopUpdaterController::check()
{
    if (!canCheckForUpdates())
        co_return;
    // Set before the first co_await, so a second call made while this one is suspended returns at
    // once.
    checking_ = true;
    QPointer<DesktopUpdaterController> self(this);
    const auto fetch = [this](const QUrl& url, qint64 maxBytes,
                              std::chrono::milliseconds deadline) -> QCoro::Task<QByteArray> {
        // The address is copied before the first co_await: for the feed, `url` refers to a
        // temporary that is gone once the caller has its task.
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // A feed and its packages need no cookies: none is sent or kept.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        ReplyPtr reply(network_.get(request));
        auto reading = readWholeReply(reply.get(), ReadLimits{maxBytes, deadline});
        QByteArray body = co_await std::move(reading);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            throw std::runtime_error("the server did not answer with the file");
        co_return body;
    };

    std::optional<UpdateItem> item;
    try {
        auto reading = fetch(QUrl(settings_.feed, QUrl::StrictMode), settings_.maxFeedBytes, settings_.feedDeadline);
        const QByteArray body = co_await std::move(reading);
        item = UpdateFeed::parse(body).newest(settings_.currentVersion);
    } catch (const std::exception&) {
        if (self) {
            checking_ = false;
            driver_->failed(kFeedTitle, kFeedMessage);
        }
        co_return;
    }
    if (!self)
        co_return;
    if (!item) {
        // Cleared before the driver is called, here and at the other outcomes, so a driver that
        // asks for another check is not refused because of this one.
        checking_ = false;
        driver_->upToDate(settings_.currentVersion);
        co_return;
    }
    // Refused before a byte of it is fetched: a package that is not over https, or larger than any release.
    if (!isHttps(item->url.toString(QUrl::FullyEncoded)) || item->length <= 0
        || item->length > settings_.maxPackageBytes) {
        checking_ = false;
        driver_->failed(kDownloadTitle, QStringLiteral("The feed offers no package Tessary can take."));
        co_return;
    }
    // The version, the size, the notes and the digest are signed together: a release relabelled, resized or
    // given other notes is refused before its package is fetched.
    if (!verifies(item->statement(), item->signature, settings_.publicKey)) {
        checking_ = false;
        driver_->failed(kRefusedTitle, kRefusedMessage);
        co_return;
    }
    QByteArray package;
    try {
        // No more than the signed size, counted as the bytes arrive.
        auto reading = fetch(item->url, item->length, settings_.packageDeadline);
        package = co_await std::move(reading);
    } catch (const std::exception&) {
        if (self) {
            checking_ = false;
            driver_->failed(kDownloadTitle, QStringLiteral("Try again later."));
        }
        co_return;
    }
    // The controller may have been destroyed during the download, and checking_ and driver_ with
    // it.
    if (!self)
        co_return;
    checking_ = false;
    // The signature covers the digest, not the package itself, so this comparison is what ties the
    // downloaded bytes to the key. The read's limit only stops a longer body; a shorter one is
    // caught by the size.
    if (package.size() != item->length
        || QCryptographicHash::hash(package, QCryptographicHash::Sha256) != item->sha256) {
        driver_->failed(kRefusedTitle, kRefusedMessage);
        co_return;
    }
    driver_->offer(UpdateOffer{item->version, settings_.currentVersion, item->notes,
                               safeFileName(item->url.fileName(), QStringLiteral("Tessary-") + item->version),
                               package});
}

} // namespace tessary
