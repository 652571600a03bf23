/*
 * Tests the invite records and the text shown when an invite fails. Replies are decoded from
 * literal JSON, with strict checks on required keys, and the request is encoded to see when the
 * name is left out. The failure table then maps each kind of error to one of a few fixed messages,
 * with a general fallback for whatever is not recognized.
 */
#include "TessaryCore/account/InviteModels.h"

#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using test::decodes;

TEST(InviteModels, Decoding)
{
    // The three items carry a name that is missing, null and present; the first two must both read
    // as absent. created_at is kept as plain text, so even "yesterday" decodes.
    const auto summary = json::decode<InviteSummary>(QByteArray(
        R"({"available":2,"testflight_url":"https://t.example/x","items":[)"
        R"({"id":"a","phone":"+1555","created_at":"yesterday"},{"id":"b","phone":"+1556","name":null,"created_at":"x"},)"
        R"({"id":"c","phone":"+1557","name":"Ann","created_at":"y"}]})"));
    EXPECT_EQ(summary.available, 2);
    ASSERT_EQ(summary.items.size(), 3u);
    EXPECT_FALSE(summary.items[0].name);
    EXPECT_FALSE(summary.items[1].name);
    EXPECT_EQ(summary.items[2].name, "Ann");
    EXPECT_EQ(summary.items[0].created_at, "yesterday");

    // testflight_url is required and null does not satisfy it. One item without created_at is
    // enough to refuse the whole summary.
    EXPECT_FALSE(decodes<InviteSummary>(R"({"available":2,"testflight_url":null,"items":[]})"));
    EXPECT_FALSE(decodes<InviteSummary>(R"({"available":2,"testflight_url":"u","items":[{"id":"a","phone":"p"}]})"));
    EXPECT_FALSE(decodes<InviteSummary>(R"({"available":"2","testflight_url":"u","items":[]})"));
    EXPECT_TRUE(decodes<InviteResult>(R"({"status":"sent","notification":"queued","phone":"p","testflight_url":"u"})"));
    EXPECT_FALSE(decodes<InviteResult>(R"({"status":"sent","notification":null,"phone":"p","testflight_url":"u"})"));
}

TEST(InviteModels, RequestLeavesOutAnEmptyName)
{
    EXPECT_EQ(json::encodeBytes(InviteRequest("+1 555", "")), R"({"phone":"+1 555"})");
    // Only a truly empty name is dropped. A single space is sent as it stands, since the request
    // does no trimming.
    EXPECT_EQ(json::encodeBytes(InviteRequest("+1 555", " ")), R"({"name":" ","phone":"+1 555"})");
}

TEST(InviteFailure, Messages)
{
    const QString fallback = QStringLiteral("Couldn’t confirm invite");
    // For status 409 the detail must match a known sentence exactly, including case and the
    // closing full stop, and the body must be an object. An extra text member beside it is
    // tolerated, but an extra number sends the result to the fallback. Status 422 has its own
    // message whatever the body says, and status 500 gives the fallback even with a detail that
    // 409 would recognize.
    const struct {
        APIError error;
        QString text;
    } cases[] = {
        {APIError::unauthorized(), "Sign in again"},
        {APIError::httpError(409, R"({"detail":"No invites available."})"), "No invites available"},
        {APIError::httpError(409, R"({"detail":"This number cannot be invited.","code":"x"})"),
         QStringLiteral("This number can’t be invited")},
        {APIError::httpError(409, R"({"detail":"No invites available.","n":1})"), fallback},
        {APIError::httpError(409, R"({"detail":"no invites available."})"), fallback},
        {APIError::httpError(409, R"({"detail":"No invites available"})"), fallback},
        {APIError::httpError(409, R"(["No invites available."])"), fallback},
        {APIError::httpError(409, R"({"message":"No invites available."})"), fallback},
        {APIError::httpError(409, ""), fallback},
        {APIError::httpError(422, ""), "Check name and phone number"},
        {APIError::httpError(422, R"({"detail":"No invites available."})"), "Check name and phone number"},
        {APIError::httpError(500, R"({"detail":"No invites available."})"), fallback},
        {APIError::invalidURL(), fallback},
        {APIError::networkError(ErrorValue{"D", 1, "offline", nullptr, nullptr}), fallback},
        {APIError::decodingError(ErrorValue{"D", 1, "bad", nullptr, nullptr}), fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InviteFailure::message(c.error), c.text) << c.error.errorDescription().toStdString();
    // An exception that is not an APIError is accepted too and gets the general message.
    EXPECT_EQ(InviteFailure::message(std::runtime_error("other")), fallback);
}

} // namespace
