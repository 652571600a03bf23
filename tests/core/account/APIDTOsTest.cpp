/*
 * Pins the JSON contract of the account requests and replies in both directions. Reply texts go
 * through a decoder that must accept or refuse them, and a second test looks at the values a
 * successful decode leaves behind. Requests are encoded to bytes and compared with the exact text
 * expected. The last test builds version headers from bundle information that is padded, blank, of
 * the wrong type or absent.
 */
#include "TessaryCore/account/APIDTOs.h"

#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessary;

namespace {

using test::decodes;

// One row of the decode table. The decoder is held as a std::function, so rows for different
// record types can share one array; record only labels a failure.
struct DecodeCase {
    const char* record;
    const char* json;
    bool ok;
    std::function<bool(const char*)> decode;
};

// T has to be named at the call because no argument reveals it. Its decodes instance is stored in
// the row, and from there on the type is no longer visible.
template <typename T>
DecodeCase dc(const char* record, const char* text, bool ok)
{
    return {record, text, ok, &decodes<T>};
}

TEST(AccountRecords, DecodeFixtures)
{
    // For a field that may be absent, a missing key and null are both accepted, but a value of the
    // wrong type still fails: dev_code may be left out, null or "123456", never the number 123456.
    // Numbers are not converted either, so "600" and 600.5 are refused for the seconds and 1 is
    // refused for ok. Identifiers must be UUIDs, in upper or lower case, and unknown keys such as
    // extra are ignored.
    const DecodeCase cases[] = {
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true,"expires_in_seconds":600})", true),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true,"expires_in_seconds":600,"dev_code":null})", true),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true,"expires_in_seconds":600,"dev_code":"123456"})", true),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true})", false),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true,"expires_in_seconds":"600"})", false),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true,"expires_in_seconds":600.5})", false),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":1,"expires_in_seconds":600})", false),
        dc<AuthSendCodeResponse>("send-code", R"({"ok":true,"expires_in_seconds":600,"dev_code":123456})", false),
        dc<AuthVerifyResponse>("verify",
                               R"({"token":"t","user_id":"0F8FAD5B-D9CB-469F-A165-70867728950E","extra":[1]})", true),
        dc<AuthVerifyResponse>("verify", R"({"token":"t","user_id":"user-1"})", false),
        dc<AuthVerifyResponse>("verify", R"({"token":null,"user_id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})", false),
        dc<DeleteAccountResponse>("delete", R"({"ok":true,"deleted":false})", true),
        dc<DeleteAccountResponse>("delete", R"({"ok":true})", false),
        dc<DeviceRegisterResponse>("device", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","binding_key":"b"})",
                                   true),
        dc<DeviceRegisterResponse>("device", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})", false),
        dc<ProfileResponse>("profile", R"({})", true),
        dc<ProfileResponse>("profile", R"({"access_allowed":"true"})", false),
        dc<ProfileResponse>("profile", R"({"email":5})", false),
        dc<ProfileResponse>("profile", R"({"quibb_notifications_enabled":null})", true),
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(c.decode(c.json), c.ok) << c.record << " " << c.json;
}

TEST(AccountRecords, DecodedValues)
{
    const auto send =
        json::decode<AuthSendCodeResponse>(QByteArray(R"({"ok":true,"expires_in_seconds":600,"dev_code":null})"));
    EXPECT_TRUE(send.ok);
    EXPECT_EQ(send.expires_in_seconds, 600);
    EXPECT_FALSE(send.dev_code.has_value());

    // The two notification flags start as true, and null leaves that start value in place just as
    // a missing key does. access_allowed starts as false, so a reply that omits it grants nothing.
    const auto profile =
        json::decode<ProfileResponse>(QByteArray(R"({"quibb_notifications_enabled":null,"phone":"+15551234567"})"));
    EXPECT_FALSE(profile.access_allowed);
    EXPECT_FALSE(profile.email.has_value());
    EXPECT_FALSE(profile.suggested_email.has_value());
    EXPECT_EQ(profile.phone, "+15551234567");
    EXPECT_TRUE(profile.quibb_notifications_enabled);
    EXPECT_TRUE(profile.quibb_notification_previews_enabled);
}

TEST(AccountRecords, EncodeFixtures)
{
    ProfilePatchRequest previewsOff;
    previewsOff.quibb_notification_previews_enabled = false;
    // The values are given by position, with the absent previous binding first. Platform and
    // environment are both texts, so swapping them would still compile and only the expected JSON
    // would show it.
    DeviceRegisterRequest device{std::nullopt, "tok", "linux", "production"};
    DeviceRegisterRequest rebinding = device;
    rebinding.previous_binding = "old";

    // The comparison is byte for byte, so key order counts: keys come out sorted, with code before
    // phone. Absent optionals are left out altogether, while an empty text is still written, as in
    // "code":"".
    const std::pair<QByteArray, const char*> cases[] = {
        {json::encodeBytes(AuthSendCodeRequest::withEmail("a@b.c")), R"({"email":"a@b.c"})"},
        {json::encodeBytes(AuthSendCodeRequest::withPhone("+15551234567")), R"({"phone":"+15551234567"})"},
        {json::encodeBytes(AuthVerifyRequest::withPhone("+1555", "")), R"({"code":"","phone":"+1555"})"},
        {json::encodeBytes(device), R"({"apns_token":"tok","environment":"production","platform":"linux"})"},
        {json::encodeBytes(rebinding),
         R"({"apns_token":"tok","environment":"production","platform":"linux","previous_binding":"old"})"},
        {json::encodeBytes(ProfilePatchRequest{}), "{}"},
        {json::encodeBytes(previewsOff), R"({"quibb_notification_previews_enabled":false})"},
        {json::encodeBytes(EmptyRequestBody{}), "{}"},
    };
    for (const auto& [encoded, expected] : cases)
        EXPECT_EQ(encoded, QByteArray(expected));
}

TEST(AccountRecords, VersionHeadersFromTheBundle)
{
    // The version is trimmed to 1.4.2, and a build made only of spaces counts as absent rather
    // than as an empty header.
    QVariantMap info{{"CFBundleShortVersionString", " 1.4.2\n"}, {"CFBundleVersion", "   "}};
    auto headers = APIClientAppVersionHeaders::current(AppBundle{info});
    EXPECT_EQ(headers.version, "1.4.2");
    EXPECT_FALSE(headers.build.has_value());

    info["CFBundleVersion"] = 42; // a number is not a text
    EXPECT_FALSE(APIClientAppVersionHeaders::current(AppBundle{info}).build.has_value());

    // A bundle with no information at all gives two absent headers instead of an error.
    headers = APIClientAppVersionHeaders::current(AppBundle{std::nullopt});
    EXPECT_FALSE(headers.version.has_value());
    EXPECT_FALSE(headers.build.has_value());

    EXPECT_TRUE(APIClientAppVersionHeaders::current().version.has_value())
        << "the application's own bundle has a version";
}

} // namespace
