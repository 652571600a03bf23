/*
 * Drops repeated queries, then sends the rest in consecutive batches and joins the answers in
 * batch order, so callers must not expect one result per query passed in.
 */
#include "Tessary/api/ContactIdentitiesAPI.h"

#include "Tessary/api/APIClient.h"

#include <QSet>

namespace tessary {

QCoro::Task<std::vector<NativeContactIdentityResult>>
ContactIdentitiesAPI::contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                                        CancellationToken cancel)
{
    std::vector<NativeContactIdentityQuery> kept;
    QSet<QPair<int, QString>> seen;
    for (NativeContactIdentityQuery& query : queries) {
        // The key holds its own copy of the value, so the query can be moved away below. The same
        // value under another kind is a different query.
        const QPair<int, QString> key(int(query.kind), query.value);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.push_back(std::move(query));
    }
    std::vector<NativeContactIdentityResult> results;
    // With 250 distinct queries the batches are 0–99, 100–199 and 200–249. An empty list sends
    // nothing and returns no results.
    for (size_t start = 0; start < kept.size(); start += batch) {
        // Cancellation is noticed only between batches: a request under way is not aborted from
        // here, and the exception discards results already gathered.
        if (cancel.isCancelled())
            throw APIError::networkError(
                ErrorValue::fromNetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("Cancelled.")));
        ContactIdentityRequest request;
        const size_t end = std::min(kept.size(), start + size_t(batch));
        request.identities.assign(kept.begin() + qsizetype(start), kept.begin() + qsizetype(end));
        auto pending =
            api_.send<NativeContactIdentityPage>(QStringLiteral("api/v1/contacts/identities"), request, token);
        NativeContactIdentityPage page = co_await std::move(pending);
        std::move(page.identities.begin(), page.identities.end(), std::back_inserter(results));
    }
    co_return results;
}

} // namespace tessary
