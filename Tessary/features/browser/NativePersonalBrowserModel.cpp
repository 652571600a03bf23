/*
 * Keeps the state of a page that opens a website in a shared browser and emits changed() when that
 * state moves. Opening and looking up call the same client, with and without an address. Each run
 * stores a fresh identifier before it waits and applies its reply only while that identifier and
 * the token are still current, so a newer run or an account reset outdates older replies.
 */
#include "Tessary/features/browser/NativePersonalBrowserModel.h"

#include "Tessary/features/browser/BrowserLog.h"

#include <QPointer>

namespace tessary {

NativePersonalBrowserModel::NativePersonalBrowserModel(PersonalBrowserClient& client, TokenSource token,
                                                       QObject* parent)
    : QObject(parent), client_(client), token_(std::move(token))
{
}

void NativePersonalBrowserModel::setAddress(const QString& address)
{
    if (address_ == address)
        return;
    address_ = address;
    emit changed();
}

bool NativePersonalBrowserModel::canOpen() const
{
    return !busy_ && PersonalBrowserRules::normalizedURL(address_).has_value();
}

QString NativePersonalBrowserModel::footnote(const QString& assistantName)
{
    return QStringLiteral("Shared with ") + assistantName
           + QStringLiteral(". Your website sign-ins stay across chats. Take control to browse or sign in.");
}

void NativePersonalBrowserModel::present(const QString& browserID)
{
    // An unset callback counts as shown. When it answers false the request is dropped, not kept
    // for later.
    if (presented && !presented())
        return;
    destination_ = browserID;
    emit changed();
}

void NativePersonalBrowserModel::dismissDestination()
{
    destination_.reset();
    emit changed();
}

QCoro::Task<> NativePersonalBrowserModel::open()
{
    if (busy_)
        co_return;
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    const std::optional<QUrl> url = PersonalBrowserRules::normalizedURL(address_);
    if (!url)
        co_return;
    // The model can be destroyed while the coroutine waits, so this pointer is tested after the
    // wait before any member is read.
    QPointer<NativePersonalBrowserModel> self(this);
    const QUuid attempt = QUuid::createUuid();
    opening_ = attempt;
    // A lookup still in flight was asked before this open and no longer counts.
    lookup_ = QUuid::createUuid();
    busy_ = true;
    error_.reset();
    navigationWarning_ = false;
    emit changed();

    std::optional<NativePersonalBrowser> reply;
    try {
        reply = co_await client_.openPersonalBrowser(url, *token);
    } catch (const std::exception& error) {
        qCInfo(lcBrowser).noquote() << "[Browser] open failed:" << error.what();
    }
    if (!self || opening_ != attempt)
        co_return;
    // The reply belongs to the account that asked. If the token went from A to B meanwhile, only
    // busy_ is cleared: no browser is stored and no error is set.
    if (token_() != token) {
        busy_ = false;
        emit changed();
        co_return;
    }
    const bool valid = reply && reply->browser_id && PersonalBrowserRules::isBrowserID(*reply->browser_id);
    if (!valid) {
        error_ = QString::fromUtf8(openFailure);
        busy_ = false;
        emit changed();
        co_return;
    }
    // This is stored even if present() then declines because the page is hidden, so the browser
    // can still be offered later.
    existing_ = *reply->browser_id;
    navigationWarning_ = reply->navigation_error.has_value();
    busy_ = false;
    emit changed();
    present(*reply->browser_id);
}

QCoro::Task<> NativePersonalBrowserModel::loadExisting()
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    QPointer<NativePersonalBrowserModel> self(this);
    const QUuid attempt = QUuid::createUuid();
    lookup_ = attempt;
    std::optional<NativePersonalBrowser> reply;
    try {
        reply = co_await client_.openPersonalBrowser(std::nullopt, *token);
    } catch (const std::exception& error) {
        qCInfo(lcBrowser).noquote() << "[Browser] lookup failed:" << error.what();
    }
    if (!self || lookup_ != attempt || token_() != token)
        co_return;
    // A reply without an id is a valid answer meaning no browser. A malformed id or a failed call
    // clears existing_ too.
    if (reply && (!reply->browser_id || PersonalBrowserRules::isBrowserID(*reply->browser_id)))
        existing_ = reply->browser_id;
    else
        existing_.reset();
    emit changed();
}

void NativePersonalBrowserModel::resetForAccount()
{
    // New identifiers make replies in flight fail their comparison, even if the same token is
    // current again by then.
    lookup_ = QUuid::createUuid();
    opening_ = QUuid::createUuid();
    existing_.reset();
    destination_.reset();
    address_.clear();
    error_.reset();
    navigationWarning_ = false;
    // The outdated open returns without touching busy_, so it has to be cleared here.
    busy_ = false;
    emit changed();
}

} // namespace tessary
