/*
 * Reads Natural's connection, wallets and transactions, and carries a money proposal from draft to
 * confirmation. The connection comes from connections_, the other answers from api_. A proposal is
 * posted first, then confirmed or looked up by its approval id. Both posts are marked sentOnce
 * before they are performed, while the lookups are plain GETs.
 */
#include "Tessary/api/NaturalAPI.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"

namespace tessary {

namespace {

// The approval id as one segment: "/", "?" or "#" in it cannot reach another endpoint, and "", "."
// or ".." is refused before anything is sent.
QString proposalPath(const QString& approvalID)
{
    return QString::fromLatin1(NaturalAPI::proposalsPath) + u'/' + APIClient::pathSegment(approvalID);
}

// A body without fields, for a POST that has nothing to say beyond its path.
struct EmptyBody {
    static constexpr auto jsonFields() { return std::tuple{}; }
};

} // namespace

NaturalAPI& NaturalAPI::shared()
{
    // Never deleted, so the references it holds are not released at exit. The first call also
    // brings up the two shared objects it is built from.
    static NaturalAPI* api = new NaturalAPI(APIClient::shared(), ConnectionsAPI::shared());
    return *api;
}

QCoro::Task<ServiceConnection> NaturalAPI::naturalConnection(QString token)
{
    // Asks the general connections client for the service named "natural" instead of the reader
    // endpoints used below.
    auto pending = connections_.serviceConnection(QStringLiteral("natural"), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeNaturalWalletPage> NaturalAPI::naturalWallets(QString token)
{
    auto pending = api_.get<NativeNaturalWalletPage>(QStringLiteral("/api/v1/connections/natural/reader/wallets"), {},
                                                     std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeNaturalTransactionPage> NaturalAPI::naturalTransactions(std::optional<QString> cursor, QString token)
{
    APIClient::QueryItems items;
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeNaturalTransactionPage>(
        QStringLiteral("/api/v1/connections/natural/reader/transactions"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NaturalMoneyProposal> NaturalAPI::proposeNaturalMoney(NaturalMoneyDraft draft, QString token)
{
    const NaturalMoneyDraft body = proposalBody(draft);
    // The token is copied into the request here because perform() needs it again; only that last
    // use moves it.
    HTTPRequest request =
        api_.makeRequest(QString::fromLatin1(proposalsPath), {}, "POST", json::encodeBytes(body), token);
    // Must be set before perform() takes the request over. A proposal posted twice could leave two
    // proposals.
    request.sentOnce = true;
    auto pending = api_.perform<NaturalMoneyProposal>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NaturalMoneyProposal> NaturalAPI::confirmNaturalMoney(QString approvalID, QString token)
{
    // A confirmation whose connection dropped may have moved the money: it is checked, never repeated.
    const QString path = proposalPath(approvalID) + QStringLiteral("/confirm");
    HTTPRequest request = api_.makeRequest(path, {}, "POST", json::encodeBytes(EmptyBody{}), token);
    request.sentOnce = true;
    auto pending = api_.perform<NaturalMoneyProposal>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NaturalMoneyProposal> NaturalAPI::naturalMoneyProposal(QString approvalID, QString token)
{
    // This GET reads the proposal without confirming it, so it can be used to check a confirmation
    // whose answer was lost.
    const QString path = proposalPath(approvalID);
    auto pending = api_.get<NaturalMoneyProposal>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary
