/*
 * Pins which JSON the result and vocabulary types accept, and how the vocabulary is written back.
 * A table covers acceptance and refusal, and separate comparisons then check the decoded values.
 */
#include "TessaryCore/dictation/DictationResult.h"
#include "TessaryCore/dictation/DictationVocabulary.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using test::decodeCase;

TEST(DictationResult, Decoding)
{
    // A result needs `id` and `status`, both strings. The other fields may be absent or null, and
    // unknown keys are ignored. Wrong types are refused, not converted: for retry_after_seconds 2
    // passes, while "5" and 1.5 fail. A vocabulary needs `words`, and one entry that is not a
    // string refuses the whole list.
    const test::DecodeCase cases[] = {
        decodeCase<DictationResult>("result", R"({"id":"j1","status":"processing"})", true),
        decodeCase<DictationResult>(
            "result",
            R"({"id":"j1","status":"completed","text":"Hi","error":null,"retry_after_seconds":null,"other":1})", true),
        decodeCase<DictationResult>("result", R"({"id":"j1","status":"processing","retry_after_seconds":2})", true),
        decodeCase<DictationResult>("result", R"({"id":"j1","status":"processing","retry_after_seconds":"5"})", false),
        decodeCase<DictationResult>("result", R"({"id":"j1","status":"processing","retry_after_seconds":1.5})", false),
        decodeCase<DictationResult>("result", R"({"id":"j1"})", false),
        decodeCase<DictationResult>("result", R"({"id":"j1","status":null})", false),
        decodeCase<DictationResult>("result", R"({"status":"failed"})", false),
        decodeCase<DictationResult>("result", R"({"id":7,"status":"failed"})", false),
        decodeCase<DictationResult>("result", R"({"id":"j1","status":"failed","error":false})", false),
        decodeCase<DictationResult>("result", R"({"id":"j1","status":"failed","text":["a"]})", false),
        decodeCase<DictationVocabulary>("vocabulary", R"({"words":[]})", true),
        decodeCase<DictationVocabulary>("vocabulary", R"({"words":["Nora"," Tessary ","Nora"]})", true),
        decodeCase<DictationVocabulary>("vocabulary", R"({})", false),
        decodeCase<DictationVocabulary>("vocabulary", R"({"words":null})", false),
        decodeCase<DictationVocabulary>("vocabulary", R"({"words":["a",1]})", false),
    };
    test::expectDecodeTable(cases);

    // The status is kept as plain text, so a word that does not occur in the table above decodes
    // too.
    EXPECT_EQ(json::decode<DictationResult>(QByteArray(R"({"id":"j1","status":"queued"})")),
              (DictationResult{"j1", "queued"}));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would turn into
    // 9007199254740992. The comparison fails if the number passes through a double on the way.
    EXPECT_EQ(json::decode<DictationResult>(QByteArray(
                  R"({"id":"j2","status":"failed","error":"no_speech","retry_after_seconds":9007199254740993})")),
              (DictationResult{"j2", "failed", std::nullopt, QString("no_speech"), 9007199254740993}));
    DictationResult result{"j1", "processing"};
    result.retry_after_seconds = 3;
    EXPECT_EQ(result.retry_after_seconds, 3);
}

TEST(DictationVocabulary, RoundTrip)
{
    // An empty list must be written out, because an object without `words` is refused when read
    // back.
    EXPECT_EQ(json::encodeBytes(DictationVocabulary{}), R"({"words":[]})");
    // Duplicates, outer spaces and empty words come through unchanged and in order, so any tidying
    // has to happen elsewhere.
    const DictationVocabulary words{{"Nora", " Tessary ", "Nora", ""}};
    EXPECT_EQ(json::encodeBytes(words), R"({"words":["Nora"," Tessary ","Nora",""]})");
    EXPECT_TRUE(test::roundTrips(words));
    EXPECT_TRUE(json::decode<DictationVocabulary>(QByteArray(R"({"words":[]})")).words.empty());
}
