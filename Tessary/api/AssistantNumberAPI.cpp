/*
 * Reads, enables, disables and releases the assistant's number, one HTTP call each. The read
 * returns a typed answer; the three changes are POSTs that return nothing, so failure shows as an
 * exception and the new state has to be read again with assistantNumber.
 */
#include "Tessary/api/AssistantNumberAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/account/APIDTOs.h"

namespace tessary {

namespace {

// The release names the number the user saw and confirmed; the key is always written.
struct ReleaseBody {
    QString number;

    // The member's name doubles as the JSON key, so renaming it changes what is sent.
    TESSARY_JSON_FIELDS(ReleaseBody, number)
};

} // namespace

QCoro::Task<AssistantNumber> AssistantNumberAPI::assistantNumber(QString token)
{
    auto pending = api_.get<AssistantNumber>(QString::fromLatin1("/api/v1/sms/number"), {}, token);
    co_return co_await std::move(pending);
}

QCoro::Task<> AssistantNumberAPI::enableNumber(QString token)
{
    auto pending = api_.post(QString::fromLatin1("/api/v1/sms/number/enable"), EmptyRequestBody{}, token);
    co_await std::move(pending);
}

QCoro::Task<> AssistantNumberAPI::disableNumber(QString token)
{
    auto pending = api_.post(QString::fromLatin1("/api/v1/sms/number/disable"), EmptyRequestBody{}, token);
    co_await std::move(pending);
}

QCoro::Task<> AssistantNumberAPI::releaseNumber(QString number, QString token)
{
    auto pending = api_.post(QString::fromLatin1("/api/v1/sms/number/release"), ReleaseBody{std::move(number)}, token);
    co_await std::move(pending);
}

} // namespace tessary
