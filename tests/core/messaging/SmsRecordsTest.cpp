#include "TessaryCore/messaging/SmsRecords.h"

#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(AssistantNumber, StatusLabelAndActions)
{
    const struct {
        const char* json;
        const char* label;
        bool canEnable;
        bool shouldDisable;
    } cases[] = {
        {R"({"available":true,"status":"connected"})", "Texting status unavailable", true, true},
        {R"({"available":true,"status":"connected","sms_readiness":"ENABLED"})", "Texting status unavailable", true,
         true},
        {R"({"available":true,"status":"connected","sms_readiness":"enabled"})", "Texting ready", true, true},
        {R"({"available":true,"status":"connected","sms_readiness":"activating"})", "Activating texting", true, true},
        {R"({"available":true,"status":"connected","sms_readiness":"registration_required"})",
         "Texting registration needs attention", true, true},
        {R"({"available":true,"status":"connected","smsReadiness":"enabled"})", "Texting status unavailable", true,
         true},
        {R"({"available":false,"status":"activating","sms_readiness":"enabled"})", "Number disabled", true, false},
        {R"({"available":true,"status":"provisioning_unknown"})", "Activation unconfirmed", false, false},
        {R"({"available":true,"status":"release_pending"})", "Release pending", false, false},
        {R"({"available":true,"status":"disable_pending"})", "Disable pending", true, true},
        {R"({"available":true,"status":"Connected","sms_readiness":"enabled"})", "Number disabled", true, false},
    };
    for (const auto& c : cases) {
        const auto number = json::decode<AssistantNumber>(QByteArray(c.json));
        EXPECT_EQ(number.statusLabel(), QString::fromLatin1(c.label)) << c.json;
        EXPECT_EQ(number.canEnable(), c.canEnable) << c.json;
        EXPECT_EQ(number.shouldDisable(), c.shouldDisable) << c.json;
    }
    test::expectKeys<AssistantNumber>(
        R"({"available":true,"status":"connected"})",
        {{"available", nullptr, false}, {"number", "null", true}, {"sms_readiness", "7", false}});
}

TEST(AssistantSMSMessage, DeliveryLabelsAttachmentsAndPages)
{
    const char* message =
        R"({"message_id":"m","peer":"+1","direction":"inbound","body":"hi","media_urls":[],"status":"sent","unread":true,"timestamp":"t"})";
    test::expectKeys<AssistantSMSMessage>(message, {{"media_urls", nullptr, false}, {"unread", "null", false}});
    const struct {
        const char* status;
        const char* label;
    } labels[] = {{"sent", "Sent"},
                  {"delivered", "Delivered"},
                  {"received", "Received"},
                  {"queued", "Queued"},
                  {"sending", "Sending"},
                  {"failed", "Failed"},
                  {"outcome_unknown", "Delivery unconfirmed"},
                  {"undelivered", "Status unavailable"},
                  {"Sent", "Status unavailable"}};
    for (const auto& l : labels) {
        AssistantSMSMessage m = json::decode<AssistantSMSMessage>(QByteArray(message));
        m.status = QString::fromLatin1(l.status);
        EXPECT_EQ(m.deliveryLabel(), QString::fromLatin1(l.label)) << l.status;
    }

    const struct {
        const char* url;
        bool accepted;
    } media[] = {{"https://media.example.com/a.jpg", true},
                 {"http://media.example.com/a.jpg", false},
                 {"HTTPS://media.example.com/a.jpg", false},
                 {"https://user:pass@media.example.com/a.jpg", false},
                 {"https://@media.example.com/a.jpg", false},
                 {"https:///a.jpg", false},
                 {"https:a.jpg", false},
                 {"not a url at all", false},
                 {"", false}};
    for (const auto& m : media)
        EXPECT_EQ(AssistantSMSMessage::attachmentURL(QString::fromLatin1(m.url)).has_value(), m.accepted) << m.url;

    EXPECT_FALSE(json::decode<NativeSMSThreadPage>(QByteArray(R"({"threads":[]})")).next_cursor);
    EXPECT_FALSE(json::decode<NativeSMSThreadPage>(QByteArray(R"({"threads":[],"next_cursor":null})")).next_cursor);
    EXPECT_FALSE(test::decodes<NativeSMSThreadPage>(R"({"next_cursor":"c"})"));
    EXPECT_FALSE(test::decodes<NativeSMSMessagePage>(
        R"({"messages":[{"message_id":"m","peer":"+1","direction":"inbound","body":"hi","status":"sent","unread":true,"timestamp":"t"}]})"));
    EXPECT_EQ(json::decode<NativeSMSMessagePage>(
                  QByteArray(QByteArray(R"({"messages":[)") + message + "],\"next_cursor\":\"n\"}"))
                  .next_cursor,
              QStringLiteral("n"));
}
