/*
 * Pins the rules for a vault link and for the records behind it. A link is checked row by row as
 * text, then once as a parsed URL to see what is normalised. The records are first decoded from
 * JSON with keys changed, then built by hand to test fresh fields, the wording of the instruction
 * and which codes are accepted.
 */
#include "TessaryCore/vault/NativeVaultRequest.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(NativeVaultRequestLink, PathFragmentAndPortRules)
{
    // The token's 43 characters sit inside the accepted 32 to 128, so a row that keeps it must
    // fail for another reason, such as a trailing slash, a capital V or a percent-escaped digit in
    // the id.
    const QString id = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    const QString token(43, u'x');
    const QString base = QStringLiteral("https://app.tessary.app");
    const struct {
        QString url;
        bool parses;
    } cases[] = {
        {base + "/vault/fill/" + id + "#" + token, true},
        {base + ":443/vault/fill/" + id + "#" + token, true},
        {base + "/vault/fill/" + id.toUpper() + "#" + token, true},
        {base + "/vault/fill/" + id + "/#" + token, false},
        {base + "/vault/fill/" + id + "/extra#" + token, false},
        {base + "/Vault/fill/" + id + "#" + token, false},
        {base + "//vault/fill/" + id + "#" + token, false},
        {base + "/vault/fill/%31" + id.mid(1) + "#" + token, false},
        {base + "/vault/fill/not-a-uuid#" + token, false},
        {base + "/vault/fill/" + id, false},
        {base + "/vault/fill/" + id + "#" + QString(31, u'a'), false},
        {base + "/vault/fill/" + id + "#" + QString(32, u'a'), true},
        {base + "/vault/fill/" + id + "#" + QString(128, u'a'), true},
        {base + "/vault/fill/" + id + "#" + QString(129, u'a'), false},
        {base + "/vault/fill/" + id + "#" + QString(40, u'a') + ".", false},
        {base + "/vault/fill/" + id + "#" + QString(40, u'a') + "=", false},
        {base + "/vault/fill/" + id + "#" + QString(40, u'a') + "%41", false},
        {QStringLiteral("https://evil.example/vault/fill/") + id + "#" + token, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeVaultRequestLink::parseText(c.url).has_value(), c.parses) << c.url.toStdString();
    // An upper-case id is accepted but comes back in lower case. The safe URL also drops the
    // fragment, so the token is available from its own member and not from that URL.
    const auto upper = NativeVaultRequestLink::parse(QUrl(base + "/vault/fill/" + id.toUpper() + "#" + token));
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->safeURL().toString(), base + "/vault/fill/" + id);
    EXPECT_EQ(upper->token, token);
}

TEST(NativeVaultRequest, RecordsPresetFieldsInstructionAndAcceptance)
{
    test::expectKeys<NativeVerificationRequest>(
        R"({"website":"bank.example","source":"sms","destination":"","input_mode":"numeric"})",
        {{"length", "6", true},
         {"length", "\"6\"", false},
         {"input_mode", nullptr, false},
         {"inputMode", "\"numeric\"", true}});
    const auto response = json::decode<NativeVaultRequestResponse>(QByteArray(R"({"state":"pending"})"));
    EXPECT_EQ(response, NativeVaultRequestResponse{QStringLiteral("pending")});
    // A field inside a preset must state whether it is optional: the first row leaves that key out
    // and the whole response is refused.
    test::expectKeys<NativeVaultRequestResponse>(
        R"({"state":"pending","preset":{"id":"p","label":"Login","kind":"login","fields":[{"label":"Password","type":"text","concealed":true,"optional":false}]}})",
        {{"preset", R"({"id":"p","label":"L","kind":"k","fields":[{"label":"P","type":"text","concealed":true}]})",
          false},
         {"fields", R"([{"id":"f","label":"L","type":"text","concealed":false}])", true},
         {"state", nullptr, false}});

    NativeVaultPreset preset{
        QStringLiteral("p"),
        QStringLiteral("Login"),
        QStringLiteral("login"),
        {{QStringLiteral("Password"), QStringLiteral("text"), true, QStringLiteral("password"), true}}};
    // Each call builds new fields with new ids and an empty value, while role and concealment are
    // carried over from the preset.
    const auto fresh = preset.freshFields();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].value, QString());
    EXPECT_EQ(fresh[0].role, QStringLiteral("password"));
    EXPECT_TRUE(fresh[0].concealed);
    EXPECT_NE(fresh[0].id, preset.freshFields()[0].id);
    EXPECT_TRUE((NativeVaultPreset{}).freshFields().empty());

    // The destination goes through fromUtf8 because the bullets are outside Latin-1; fromLatin1
    // would turn each one into three characters.
    const auto instruction = [](const char* source, const char* destination) {
        return NativeVerificationRequest{{}, QString::fromLatin1(source), QString::fromUtf8(destination), {}, {}}
            .instruction();
    };
    EXPECT_EQ(instruction("sms", ""), QStringLiteral("Enter the code sent by text."));
    EXPECT_EQ(instruction("sms", "+1 ••• 12"), QStringLiteral("Enter the code sent by text to +1 ••• 12."));
    EXPECT_EQ(instruction("email", "a•••@example.com"),
              QStringLiteral("Enter the code sent by email to a•••@example.com."));
    // Sources are matched by exact case, so "SMS" falls back to the general sentence. The
    // authenticator sentence ignores its destination.
    EXPECT_EQ(instruction("SMS", ""), QStringLiteral("Enter the verification code to continue."));
    EXPECT_EQ(instruction("authenticator", "x"), QStringLiteral("Enter the code from your authenticator app."));
    EXPECT_EQ(instruction("recovery", ""), QStringLiteral("Enter a recovery code."));

    // With no length set, 1 to 128 characters pass and empty input is refused.
    NativeVerificationRequest any;
    EXPECT_FALSE(any.accepts(u""));
    EXPECT_TRUE(any.accepts(QString(128, u'1')));
    EXPECT_FALSE(any.accepts(QString(129, u'1')));
    NativeVerificationRequest six;
    six.length = 6;
    EXPECT_TRUE(six.accepts(u"abcdef"));
    EXPECT_FALSE(six.accepts(u"1234567"));
    // The flag is one visible character made of two code points, or four UTF-16 units. Counted in
    // units the text would be 5 + 4 = 9 long, but it has to count as 6.
    EXPECT_TRUE(six.accepts(QStringLiteral("12345🇫🇷"))) << "characters, not code units";
}
