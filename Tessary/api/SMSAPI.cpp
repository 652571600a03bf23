/*
 * Builds the SMS requests, the thread list, the messages of one peer and the mark-read, and runs
 * them on api_ with the caller's token. The two reads carry their filter and cursor as query
 * items; the mark-read posts a JSON body.
 */
#include "Tessary/api/SMSAPI.h"

#include "Tessary/api/APIClient.h"

namespace tessary {

namespace {

// The body of a mark-read: the peer's number, always written.
struct ReadBody {
    QString number;

    TESSARY_JSON_FIELDS(ReadBody, number)
};

} // namespace

QCoro::Task<NativeSMSThreadPage> SMSAPI::smsThreads(QString query, std::optional<QString> cursor, QString token)
{
    // The query item goes in even when the text is empty.
    APIClient::QueryItems items{{QStringLiteral("query"), query}};
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeSMSThreadPage>(QStringLiteral("/api/v1/sms/threads"), items, token);
    co_return co_await std::move(pending);
}

QCoro::Task<NativeSMSMessagePage> SMSAPI::smsMessages(QString peer, std::optional<QString> cursor, QString token)
{
    APIClient::QueryItems items{{QStringLiteral("peer"), peer}};
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeSMSMessagePage>(QStringLiteral("/api/v1/sms/threads/messages"), items, token);
    co_return co_await std::move(pending);
}

QCoro::Task<> SMSAPI::markRead(QString peer, QString token)
{
    // No value comes back; an exception from the post leaves through co_await.
    auto pending = api_.post(QStringLiteral("/api/v1/sms/threads/read"), ReadBody{peer}, token);
    co_await std::move(pending);
}

} // namespace tessary
