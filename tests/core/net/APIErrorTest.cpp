/*
 * Pins how an APIError describes itself, how it compares, and how CoreErrorDiagnostics::summary
 * turns it into a short line of domain and code, status or kind. Decoding and network failures
 * carry their cause as an ErrorValue. Descriptions repeat the server's body or the cause's words,
 * while the expected summaries hold neither. The last test builds its causes from a real decoder
 * failure and a Qt network error.
 */
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/CoreErrorDiagnostics.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Makes a cause with nothing beneath it. Tests nest one through withUnderlying, which works on
// const values and hands back a new one.
ErrorValue plain(const char* domain, qint64 code, const char* description)
{
    return ErrorValue{QString::fromUtf8(domain), code, QString::fromUtf8(description), nullptr, nullptr};
}

TEST(APIError, DescriptionsAndSummaries)
{
    const ErrorValue transport = plain("Net Domain", -1, "The network connection was lost.");
    // An API error used as a cause is looked through: a network error around a decoding error
    // around status 500 is summarised as http_status=500. Its description gains "Decoding error: "
    // from the middle layer and nothing from the network layer.
    const struct {
        APIError error;
        QString description;
        QString summary;
    } cases[] = {
        {APIError::httpError(404, R"({"detail":"Not found"})"), R"(HTTP 404: {"detail":"Not found"})",
         "http_status=404"},
        {APIError::httpError(503, ""), "HTTP 503: ", "http_status=503"},
        {APIError::httpError(-7, " x "), "HTTP -7:  x ", "http_status=-7"},
        {APIError::decodingError(transport), "Decoding error: The network connection was lost.",
         "domain=Net Domain code=-1"},
        {APIError::networkError(transport), "The network connection was lost.", "domain=Net Domain code=-1"},
        {APIError::networkError(transport.withUnderlying(plain("U", 7, "inner"))), "The network connection was lost.",
         "domain=Net Domain code=-1 underlying_domain=U underlying_code=7"},
        {APIError::invalidURL(), "Invalid URL", "invalid_url"},
        {APIError::unauthorized(), "Session expired. Please sign in again.", "unauthorized"},
        {APIError::decodingError(ErrorValue::fromAPIError(APIError::unauthorized())),
         "Decoding error: Session expired. Please sign in again.", "unauthorized"},
        {APIError::networkError(ErrorValue::fromAPIError(
             APIError::decodingError(ErrorValue::fromAPIError(APIError::httpError(500, "boom"))))),
         "Decoding error: HTTP 500: boom", "http_status=500"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.description);
        // The same words must come out of what() as UTF-8.
        EXPECT_STREQ(c.error.what(), c.description.toUtf8().constData());
        EXPECT_EQ(CoreErrorDiagnostics::summary(c.error), c.summary);
        // Seen only as a std::exception, the error must still be recognised as an APIError, or its
        // summary would lose the status or cause.
        EXPECT_EQ(CoreErrorDiagnostics::summary(static_cast<const std::exception&>(c.error)), c.summary);
    }
}

TEST(APIError, SummaryLooksOneLevelDeepOnly)
{
    // A holds B and B holds C. The summary names A and B and stops, so C's domain and code do not
    // appear.
    const ErrorValue deep = plain("A", 1, "a").withUnderlying(plain("B", 2, "b").withUnderlying(plain("C", 3, "c")));
    EXPECT_EQ(CoreErrorDiagnostics::summary(deep), "domain=A code=1 underlying_domain=B underlying_code=2");
    // An exception of a foreign type gets a general domain and code 0, and its text "x" stays out
    // of the summary.
    EXPECT_EQ(CoreErrorDiagnostics::summary(std::runtime_error("x")), "domain=TessaryCore.Error code=0");
}

TEST(APIError, Equality)
{
    const ErrorValue one = plain("D1", 1, "same");
    const ErrorValue other = plain("D2", 99, "same");
    // Causes compare by their words alone: D1 with code 1 equals D2 with code 99 because both say
    // "same".
    EXPECT_EQ(APIError::decodingError(one), APIError::decodingError(other));
    EXPECT_EQ(APIError::networkError(one), APIError::networkError(other));
    EXPECT_FALSE(APIError::decodingError(one) == APIError::networkError(one));
    EXPECT_FALSE(APIError::decodingError(one) == APIError::decodingError(plain("D1", 1, "different")));
    EXPECT_EQ(APIError::httpError(400, "a"), APIError::httpError(400, "a"));
    EXPECT_FALSE(APIError::httpError(400, "a") == APIError::httpError(400, "b"));
    EXPECT_FALSE(APIError::httpError(400, "a") == APIError::httpError(401, "a"));
    EXPECT_EQ(APIError::invalidURL(), APIError::invalidURL());
    EXPECT_EQ(APIError::unauthorized(), APIError::unauthorized());
    EXPECT_FALSE(APIError::invalidURL() == APIError::unauthorized());
}

TEST(APIError, UnauthorizedOrOneOfTheStatusesMeansGone)
{
    // This cause means "not found" too, yet wrapped as a transport or decoding failure it does not
    // count as gone, because it is not an HTTP status.
    const ErrorValue cause = ErrorValue::fromNetworkError(QNetworkReply::ContentNotFoundError, "Not found");
    struct Case {
        const char* name;
        APIError error;
        bool gone;
    };
    const Case cases[] = {
        {"unauthorized", APIError::unauthorized(), true},
        {"a status named", APIError::httpError(404, "gone"), true},
        {"the other status named", APIError::httpError(409, ""), true},
        {"a status not named", APIError::httpError(403, ""), false},
        {"a server failure", APIError::httpError(500, ""), false},
        {"a transport failure", APIError::networkError(cause), false},
        {"a decoding failure", APIError::decodingError(cause), false},
        {"an invalid address", APIError::invalidURL(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.unauthorizedOr({404, 409}), c.gone) << c.name;
    // An empty list still lets unauthorized count, but then no HTTP status does.
    EXPECT_TRUE(APIError::unauthorized().unauthorizedOr({}));
    EXPECT_FALSE(APIError::httpError(404, "").unauthorizedOr({}));
}

TEST(APIError, BuildsFromDecoderAndTransportFailures)
{
    try {
        // The number 5 as user_id is what the decoder rejects, and the description must lead with
        // that field's name.
        json::decode<AuthVerifyResponse>(QByteArray(R"({"token":"t","user_id":5})"));
        FAIL() << "decoded a malformed record";
    } catch (const json::DecodeError& e) {
        const APIError error = APIError::decodingError(ErrorValue::fromDecodeError(e));
        EXPECT_TRUE(error.errorDescription().startsWith("Decoding error: user_id"));
        EXPECT_EQ(CoreErrorDiagnostics::summary(error), "domain=TessaryCore.JSONDecoding code=1");
        EXPECT_EQ(CoreErrorDiagnostics::summary(static_cast<const std::exception&>(e)),
                  "domain=TessaryCore.JSONDecoding code=1");
    }
    const APIError net = APIError::networkError(
        ErrorValue::fromNetworkError(QNetworkReply::ConnectionRefusedError, "Connection refused"));
    EXPECT_EQ(net.errorDescription(), "Connection refused");
    // The code is the numeric value of Qt's enum, where ConnectionRefusedError is 1.
    EXPECT_EQ(CoreErrorDiagnostics::summary(net), "domain=QtNetwork.QNetworkReply code=1");
    // Copies share the stored cause unchanged.
    const APIError copy = net;
    EXPECT_EQ(copy.underlying(), net.underlying());
}

} // namespace
