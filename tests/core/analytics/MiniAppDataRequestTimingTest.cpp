/*
 * Checks two steps of request timing: choosing whether a request is timed at all, and turning its
 * end into an analytics event. The factory looks at the method and the URL path and gives back an
 * empty optional for a request that is not timed. A timing keeps its start time, and completing it
 * with an optional error and an end time yields the event with its status, stage and elapsed
 * milliseconds.
 */
#include "TessaryCore/analytics/MiniAppDataRequestTiming.h"
#include "TessaryCore/net/CodedError.h"
#include "TessaryCore/net/APIError.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary;

namespace {

TEST(MiniAppDataRequestTiming, TheFirstMatchingPathNamesTheRequest)
{
    // The Gmail paths also begin with the shorter connections path, so they prove that the more
    // specific entry wins, while Slack falls through to the general one. The query plays no part,
    // a longer last segment such as smsx does not count, case matters, and a known word elsewhere
    // in the path is not enough.
    const struct {
        const char* method;
        const char* url;
        const char* destination; // null: not timed
        const char* operation;
    } cases[] = {
        {"GET", "https://api.test/api/v1/connections/google/gmail/threads?page=2", "gmail",
         "/api/v1/connections/google/gmail"},
        {"GET", "https://api.test/api/v1/connections/google/gmail", "gmail", "/api/v1/connections/google/gmail"},
        {"GET", "https://api.test/api/v1/connections/slack/channels", "connections", "/api/v1/connections"},
        {"GET", "https://api.test/phone-calls/42", "calls", "/phone-calls"},
        {"GET", "https://api.test/api/v1/smsx", nullptr, nullptr},
        {"GET", "https://api.test/api/v1/SMS", nullptr, nullptr},
        {"GET", "https://api.test/gmail/threads", nullptr, nullptr},
        {"PATCH", "https://api.test/api/v1/vault/items/7", nullptr, nullptr},
        {"DELETE", "https://api.test/api/v1/vault/items/7", nullptr, nullptr},
        {"POST", "https://api.test/api/v1/browsers/open", "browser", "/api/v1/browsers/open"},
        {"POST", "https://api.test/api/v1/sms", nullptr, nullptr},
        {"GET", "https://api.test/link/payment-methods", "wallet", "/link/payment-methods"},
    };
    for (const auto& c : cases) {
        const auto timing = MiniAppDataRequestTiming::make(c.method, QUrl(QString::fromLatin1(c.url)), 3.0);
        // The assertion leaves the whole test at the first wrong row, so the timing is never
        // dereferenced when it is unexpectedly empty.
        ASSERT_EQ(timing.has_value(), c.destination != nullptr) << c.method << ' ' << c.url;
        if (!timing)
            continue;
        EXPECT_EQ(timing->destination, QString::fromLatin1(c.destination)) << c.url;
        EXPECT_EQ(timing->operation, QString::fromLatin1(c.operation)) << c.url;
    }
    // An empty URL has no path to match, so it gives no timing either.
    EXPECT_FALSE(MiniAppDataRequestTiming::make("GET", QUrl(), 0));
}

TEST(MiniAppDataRequestTiming, TheOutcomeAndElapsedTimeOfTheEvent)
{
    const ErrorValue cancelled =
        ErrorValue::fromNetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("cancel"));
    const ErrorValue refused =
        ErrorValue::fromNetworkError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"));
    const APIError http = APIError::httpError(404, QStringLiteral("{}"));
    const APIError decoding = APIError::decodingError(ErrorValue{});
    // Both of these are network errors to APIError; the wrapped error decides between "cancelled"
    // and "network_error".
    const APIError cut = APIError::networkError(cancelled);
    const APIError network = APIError::networkError(refused);
    const APIError invalid = APIError::invalidURL();
    const APIError unauthorized = APIError::unauthorized();
    const std::runtime_error other("other");
    // Without the APIError wrapper a cancellation is still recognised, but a timeout falls to the
    // plain "error" status.
    const CodedError bareCancel = URLError::make(URLError::cancelled);
    const CodedError bareTimeout = URLError::make(URLError::timedOut);
    const APIError wrappedCancel = APIError::networkError(bareCancel.value());
    // The rows hold pointers, so the errors must stay named locals that outlive the loop. A null
    // error stands for success.
    const struct {
        const std::exception* error;
        const char* status;
    } cases[] = {
        {nullptr, "decoded"},
        {&http, "http_error"},
        {&decoding, "decoding_error"},
        {&cut, "cancelled"},
        {&network, "network_error"},
        {&invalid, "invalid_request"},
        {&unauthorized, "unauthorized"},
        {&other, "error"},
        {&bareCancel, "cancelled"},
        {&bareTimeout, "error"},
        {&wrappedCancel, "cancelled"},
    };
    const auto timing =
        MiniAppDataRequestTiming::make("GET", QUrl(QStringLiteral("https://api.test/api/v1/trips")), 10.0);
    ASSERT_TRUE(timing);
    for (const auto& c : cases) {
        // Started at 10.0 s and ended at 10.125 s gives 0.125 s, or 125 ms. An eighth is exact in
        // binary, so the comparison needs no tolerance.
        const AnalyticsEvent event = timing->complete(c.error, 10.125);
        EXPECT_EQ(event.name, AnalyticsEventName::mini_app_data_request_completed);
        EXPECT_EQ(event.properties.at(AnalyticsPropertyKey::status).stringValue(), QString::fromLatin1(c.status));
        EXPECT_EQ(event.properties.at(AnalyticsPropertyKey::stage).stringValue(), QStringLiteral("data_request"));
        EXPECT_EQ(event.properties.at(AnalyticsPropertyKey::elapsedMS).jsonValue(),
                  AnalyticsJSONValue::fromDouble(125.0));
    }
    EXPECT_EQ(timing->complete(nullptr, 9.0).properties.at(AnalyticsPropertyKey::elapsedMS).jsonValue(),
              AnalyticsJSONValue::fromDouble(0.0))
        << "a clock that went back reports no time";
}

} // namespace
