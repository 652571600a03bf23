/*
 * Holds the browser page's state and runs its two requests, opening an address and looking up the
 * existing browser, through separate StoreRead members. The callbacks given to them copy a reply
 * into the fields here, and the one for opening also supplies busy() and error(). An open drops a
 * lookup in flight, while a lookup leaves a running open alone. Neither makes a request without a
 * token.
 */
#include "Tessary/features/browser/PersonalBrowserStore.h"

#include "Tessary/features/browser/BrowserLog.h"
#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

PersonalBrowserStore::PersonalBrowserStore(PersonalBrowserClient& client, TokenSource token, QObject* parent)
    : ChangeNotifier(parent), client_(client), token_(std::move(token))
{
    // Another account's answer only ends the open that asked.
    opening_.account(token_).onFailure([](const std::exception_ptr& failure) {
        // The cause goes to the log only; the returned text is a fixed message for the user.
        qCInfo(lcBrowser).noquote() << "[Browser] open failed:" << failureText(failure);
        return std::optional<QString>(QString::fromUtf8(openFailure));
    });
    // A lookup answered for another account is not this account's browser.
    lookup_.account(token_);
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
    // The token is not considered here: without one the button can be enabled, and open() returns
    // quietly.
    return !busy() && PersonalBrowserRules::normalizedURL(address_).has_value();
}

QString PersonalBrowserStore::footnote(const QString& assistantName)
{
    return QStringLiteral("Shared with ") + assistantName
           + QStringLiteral(". Your website sign-ins stay across chats. Take control to browse or sign in.");
}

void PersonalBrowserStore::present(const QString& browserID)
{
    // With no callback set, the page counts as shown.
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
    if (busy())
        co_return;
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    const std::optional<QUrl> url = PersonalBrowserRules::normalizedURL(address_);
    if (!url)
        co_return;
    // A lookup still in flight was asked before this open and no longer counts.
    lookup_.reset();
    navigationWarning_ = false;
    // Filled by apply through a reference. It lives in the coroutine's frame, so it is still there
    // when the reply arrives during the wait.
    std::optional<QString> opened;
    auto opening = client_.openPersonalBrowser(url, *token);
    auto apply = [this, &opened](NativePersonalBrowser& reply) {
        // A reply without a usable id counts as a failed open, although the request itself
        // succeeded. It leaves existing_ and opened untouched.
        if (!reply.browser_id || !PersonalBrowserRules::isBrowserID(*reply.browser_id)) {
            opening_.setError(QString::fromUtf8(openFailure));
            return;
        }
        existing_ = *reply.browser_id;
        // A navigation error does not fail the open: the browser exists and is presented, and the
        // page adds a warning.
        navigationWarning_ = reply.navigation_error.has_value();
        opened = *reply.browser_id;
    };
    auto open = opening_.run(std::move(opening), {}, std::move(apply));
    co_await std::move(open);
    // Still empty after a failure or a rejected reply, so no sheet is asked for then.
    if (opened)
        present(*opened);
}

QCoro::Task<> PersonalBrowserStore::loadExisting()
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    auto looking = client_.openPersonalBrowser(std::nullopt, *token);
    auto apply = [this](NativePersonalBrowser& reply) {
        // An id that is no browser's removes the button silently.
        if (!reply.browser_id || PersonalBrowserRules::isBrowserID(*reply.browser_id))
            existing_ = reply.browser_id;
        else
            existing_.reset();
    };
    auto fail = [this](const std::exception_ptr& failure) {
        qCInfo(lcBrowser).noquote() << "[Browser] lookup failed:" << failureText(failure);
        // A failed lookup hides the shared browser button and returns no text, as the user did not
        // ask for this request.
        existing_.reset();
        return std::optional<QString>();
    };
    // The newest lookup is the one that counts; it announces only its answer.
    lookup_.reset();
    auto lookup = lookup_.act(std::move(looking), {}, std::move(apply), std::move(fail));
    co_await std::move(lookup);
}

void PersonalBrowserStore::resetForAccount()
{
    // Both requests are dropped before the fields are cleared, and listeners are told once, when
    // all of them are empty.
    lookup_.reset();
    opening_.reset();
    existing_.reset();
    destination_.reset();
    address_.clear();
    navigationWarning_ = false;
    emit changed();
}

} // namespace tessary
