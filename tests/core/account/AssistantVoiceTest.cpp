/*
 * Covers the rules for naming an assistant and choosing its voice, and the decoding of the voice
 * list. Tables of inputs fix which names are valid and when a spoken voice and a live voice count
 * as the same one. Other checks show how a display name is found in the list or built from the
 * identifier. The decode test separates details that may be missing from keys that must be
 * present.
 */
#include "TessaryCore/account/AssistantVoice.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(AssistantNameRule, TrimmedNamesOfOneToFortyAllowedCharacters)
{
    const QString forty(40, u'a');
    // The limit applies to the trimmed name and counts characters as a reader sees them: e with a
    // combining accent plus 39 letters is 41 UTF-16 units but 40 characters, so it passes, while
    // 41 plain letters fail. Letters and decimal digits of other scripts are allowed. Tabs and
    // line breaks inside a name are refused, and a name that is blank after trimming is too short.
    const std::pair<QString, bool> cases[] = {
        {forty, true},
        {forty + u'a', false},
        {QStringLiteral("  Juniper  "), true},
        {QStringLiteral("Mary-Jo O'Neil 2."), true},
        {QStringLiteral("Zoë"), true},
        {QStringLiteral("Жанна"), true},
        {QStringLiteral("Agent ٣"), true}, // a decimal digit of another script
        {QStringLiteral("e\u0301") + QString(39, u'a'), true}, // a combining accent joins its letter: 40 characters
        {QStringLiteral("Hey!"), false},
        {QStringLiteral("O\u2019Neil"), false}, // typographic apostrophe
        {QStringLiteral("Tab\there"), false},
        {QStringLiteral("Line\nbreak"), false},
        {QStringLiteral("ctrl\u0007"), false},
        {QStringLiteral("abc\u202Edef"), false}, // a direction override
        {QStringLiteral("\U0001F600"), false}, // an emoji
        {QString(), false},
        {QStringLiteral("   \n "), false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(AssistantNameRule::isValid(name), valid) << name.toStdString();
}

TEST(AssistantVoiceRules, SharedVoiceOnlyForTheExactOpenAITwinOfAKnownLiveVoice)
{
    struct Case {
        const char* voice;
        const char* live;
        std::optional<QString> shared;
    };
    // Both sides are compared with case: openai-Cedar pairs with cedar, but neither openai-cedar
    // nor a live voice written Cedar does. Two known voices that differ, such as Cedar and marin,
    // share nothing.
    const Case cases[] = {
        {"openai-Cedar", "cedar", QStringLiteral("cedar")},
        {"openai-Marin", "marin", QStringLiteral("marin")},
        {"openai-Cedar", "marin", std::nullopt},
        {"openai-cedar", "cedar", std::nullopt},
        {"11labs-aria", "cedar", std::nullopt},
        {"openai-Nova", "nova", std::nullopt}, // not a known live voice
        {"openai-Cedar", "Cedar", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssistantVoiceRules::sharedVoiceID(QString::fromLatin1(c.voice), QString::fromLatin1(c.live)),
                  c.shared)
            << c.voice << " / " << c.live;
}

TEST(AssistantVoiceRules, VoiceNamesComeFromTheListElseFromTheIdentifier)
{
    const std::vector<AssistantVoice> list{
        {.id = QStringLiteral("openai-Cedar"), .name = QStringLiteral("Cedar (warm)")}};
    EXPECT_EQ(AssistantVoiceRules::voiceName(QStringLiteral("openai-Cedar"), list), QStringLiteral("Cedar (warm)"));
    // Without a list entry the part before the first hyphen is dropped and the rest is
    // capitalized, so 11labs-rachel becomes Rachel.
    EXPECT_EQ(AssistantVoiceRules::voiceName(QStringLiteral("openai-Cedar"), {}), QStringLiteral("Cedar"));
    EXPECT_EQ(AssistantVoiceRules::voiceName(QStringLiteral("11labs-rachel"), {}), QStringLiteral("Rachel"));
    // Capitalizing also lowers the remaining letters: BRIGHT voice turns into Bright Voice.
    EXPECT_EQ(AssistantVoiceRules::voiceName(QStringLiteral("openai-BRIGHT voice"), {}),
              QStringLiteral("Bright Voice"));
    // A hyphen starts a new word just as a space does, hence Genders-Here.
    EXPECT_EQ(AssistantVoiceRules::capitalizedWords(QStringLiteral("all genders-here")),
              QStringLiteral("All Genders-Here"));
}

TEST(AssistantVoice, DecodesOptionalDetailsAndRefusesAVoiceWithoutItsRequiredKeys)
{
    const auto decoded = json::decode<AssistantVoicesResponse>(QByteArrayLiteral(
        R"({"voices":[{"id":"cedar","name":"Cedar","recommended":false,"extra":1},
                      {"id":"x","name":"X","accent":null,"gender":"male","preview_audio_url":"https://a/x.wav","recommended":true,"live_voice_id":"cedar"}]})"));
    // An assertion rather than an expectation, because the lines below index into the vector.
    ASSERT_EQ(decoded.voices.size(), 2u);
    EXPECT_FALSE(decoded.voices[0].accent);
    EXPECT_EQ(decoded.voices[1].live_voice_id, QStringLiteral("cedar"));
    // recommended has no default, so leaving it out fails the whole list, not just that voice.
    EXPECT_THROW(
        json::decode<AssistantVoicesResponse>(QByteArrayLiteral(R"({"voices":[{"id":"cedar","name":"Cedar"}]})")),
        json::DecodeError);
    EXPECT_THROW(json::decode<AssistantVoicesResponse>(
                     QByteArrayLiteral(R"({"voices":[{"id":1,"name":"Cedar","recommended":true}]})")),
                 json::DecodeError);
}
