#include "Tessary/features/browser/PersonalBrowserStore.h"

#include "Tessary/features/browser/BrowserLog.h"
#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

PersonalBrowserStore::PersonalBrowserStore(PersonalBrowserClient& client, TokenSource token, QObject* parent)
    : QObject(parent), client_(client), token_(std::move(token))
{
}

void PersonalBrowserStore::setAddress(const QString& address)
{
    if (address_ == address)
        return;
    address_ = address;
    emit changed();
}

bool PersonalBrowserStore::canOpen() const
{
    return !busy_ && PersonalBrowserRules::normalizedURL(address_).has_value();
}

QString PersonalBrowserStore::footnote(const QString& assistantName)
{
    return QStringLiteral("Shared with ") + assistantName
           + QStringLiteral(". Your website sign-ins stay across chats. Take control to browse or sign in.");
}

void PersonalBrowserStore::present(const QString& browserID)
{
    if (presented && !presented())
        return;
    destination_ = browserID;
    emit changed();
}

void PersonalBrowserStore::dismissDestination()
{
    destination_.reset();
    emit changed();
}

QCoro::Task<> PersonalBrowserStore::open()
{
    if (busy_)
        co_return;
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    const std::optional<QUrl> url = PersonalBrowserRules::normalizedURL(address_);
    if (!url)
        co_return;
    opening_.advance();
    // A lookup still in flight was asked before this open and no longer counts.
    lookup_.advance();
    busy_ = true;
    error_.reset();
    navigationWarning_ = false;
    emit changed();

    // A newer open owns the busy flag; another account's answer only ends this one.
    auto guard = GenerationGuard(this, {&opening_}).account(token_);
    auto opening = client_.openPersonalBrowser(url, *token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(opening));
    if (!answer.owns())
        co_return;
    if (!answer) {
        busy_ = false;
        emit changed();
        co_return;
    }
    if (answer.failed())
        qCInfo(lcBrowser).noquote() << "[Browser] open failed:" << failureText(answer.failure());
    const std::optional<NativePersonalBrowser> reply =
        answer.failed() ? std::nullopt : std::optional<NativePersonalBrowser>(std::move(*answer));
    const bool valid = reply && reply->browser_id && PersonalBrowserRules::isBrowserID(*reply->browser_id);
    if (!valid) {
        error_ = QString::fromUtf8(openFailure);
        busy_ = false;
        emit changed();
        co_return;
    }
    existing_ = *reply->browser_id;
    navigationWarning_ = reply->navigation_error.has_value();
    busy_ = false;
    emit changed();
    present(*reply->browser_id);
}

QCoro::Task<> PersonalBrowserStore::loadExisting()
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    lookup_.advance();
    auto guard = GenerationGuard(this, {&lookup_}).account(token_);
    auto looking = client_.openPersonalBrowser(std::nullopt, *token);
    auto reply = co_await guardedAwait(std::move(guard), std::move(looking));
    if (!reply)
        co_return;
    if (reply.failed()) {
        qCInfo(lcBrowser).noquote() << "[Browser] lookup failed:" << failureText(reply.failure());
        existing_.reset();
    } else if (!reply->browser_id || PersonalBrowserRules::isBrowserID(*reply->browser_id))
        existing_ = reply->browser_id;
    else
        existing_.reset();
    emit changed();
}

void PersonalBrowserStore::resetForAccount()
{
    lookup_.advance();
    opening_.advance();
    existing_.reset();
    destination_.reset();
    address_.clear();
    error_.reset();
    navigationWarning_ = false;
    busy_ = false;
    emit changed();
}

} // namespace tessary
