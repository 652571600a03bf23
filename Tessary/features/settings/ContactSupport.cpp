/*
 * Builds the support mail link and its diagnostics text, picks the FAQ address, and tracks how the
 * FAQ page's load is going. The page store starts out loading with a time-out already running;
 * reports from the web view then move it to finished or failed, and a retry starts over with a new
 * identity. Finishing, failing and destruction each cancel the time-out, and a new load replaces
 * it.
 */
#include "Tessary/features/settings/ContactSupport.h"

#include "Tessary/features/settings/SettingsHub.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/UuidText.h"

#include <QSysInfo>

namespace tessary {

ContactSupportDiagnostics ContactSupportDiagnostics::current(std::optional<QUuid> userID, const AppBundle& bundle)
{
    return {SettingsHub::bundleText(bundle, "CFBundleShortVersionString"),
            SettingsHub::bundleText(bundle, "CFBundleVersion"),
            QSysInfo::currentCpuArchitecture() + QStringLiteral(" desktop"), QSysInfo::prettyProductName(), userID};
}

QString ContactSupportDiagnostics::text() const
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a value is left as
    // it is.
    return QStringLiteral("Version: %1 (%2)\nDevice: %3\nDesktop: %4\nUser ID: %5")
        .arg(version, build, deviceModel, osVersion, userID ? uuidLower(*userID) : QStringLiteral("Unknown"));
}

namespace ContactSupport {

std::optional<QUrl> supportMailURL(const QString& recipient, const QString& diagnostics)
{
    // An address with anything that could add headers or recipients is no address.
    if (recipient.isEmpty() || recipient.contains(u'?') || recipient.contains(u'&') || recipient.contains(u',')
        || !recipient.contains(u'@'))
        return std::nullopt;
    const QString body = QStringLiteral("Tell us what happened:\n\n\nDiagnostics:\n") + diagnostics;
    // Encoding turns "&" into %26 and a line break into %0A, so diagnostics cannot end the body or
    // start another field.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(QStringLiteral("Quibb Support"))
                             + "&body=" + QUrl::toPercentEncoding(body);
    QUrl url(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@")) + u'?'
                 + QString::fromLatin1(query),
             QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString supportEmail()
{
    return QStringLiteral("support@tessary.app");
}

QUrl faqURL()
{
    // An unset variable gives an empty, invalid URL and so leads to the fallback, as does an
    // address with user info.
    const QUrl configured(qEnvironmentVariable("TESSARY_FAQ_URL"), QUrl::StrictMode);
    const QString scheme = configured.scheme();
    if (configured.isValid() && (scheme == u"https" || scheme == u"http") && !configured.host().isEmpty()
        && configured.userInfo().isEmpty())
        return configured;
    return QUrl(QStringLiteral("https://help.tessary.app/faq/"));
}

} // namespace ContactSupport

FAQPageStore::FAQPageStore(Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    // isLoading_ starts as true, so the first onLoading() would not start the time-out; it has to
    // start here.
    watchTimeout();
}

FAQPageStore::~FAQPageStore()
{
    if (timeout_)
        timeout_->cancel();
}

void FAQPageStore::watchTimeout()
{
    // The earlier wait is cancelled before its token is replaced, so it cannot fail the new load.
    // The coroutine takes its token by value and keeps it after timeout_ moves on.
    if (timeout_)
        timeout_->cancel();
    timeout_.emplace();
    failAfterTimeout(*timeout_);
}

QCoro::Task<> FAQPageStore::failAfterTimeout(CancellationToken cancel)
{
    // A load that finished, failed or was retried meanwhile cancels the wait; so does the store going.
    auto waiting = clock_.sleep(loadTimeout, cancel);
    auto waited = co_await guardedAwait(this, std::move(waiting), cancel);
    if (waited && !waited.failed() && isLoading_)
        onFailed();
}

void FAQPageStore::onLoading()
{
    const bool was = isLoading_;
    isLoading_ = true;
    failed_ = false;
    // Repeated reports during one load do not extend the deadline: a report at 50 seconds still
    // leaves failure at 60.
    if (!was)
        watchTimeout();
    emit changed();
}

void FAQPageStore::onFinished()
{
    isLoading_ = false;
    if (timeout_)
        timeout_->cancel();
    emit changed();
}

void FAQPageStore::onFailed()
{
    isLoading_ = false;
    failed_ = true;
    if (timeout_)
        timeout_->cancel();
    emit changed();
}

void FAQPageStore::retry()
{
    failed_ = false;
    isLoading_ = true;
    // State and identity are renewed before the signals, so listeners read the new values. The
    // time-out is started directly because onLoading() skips it while isLoading_ is true.
    reloadID_ = QUuid::createUuid();
    watchTimeout();
    emit reloadRequested();
    emit changed();
}

} // namespace tessary
