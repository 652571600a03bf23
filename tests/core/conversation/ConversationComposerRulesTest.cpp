/*
 * Checks the rules a message composer applies: how long a draft may get, what counts as content,
 * which notice or dictation bar appears, and which file types can be attached. The functions are
 * called directly with plain values, so no test depends on another. The draft limit of 4,000 runs
 * through the first two tests, once as a cut and once as a notice.
 */
#include "TessaryCore/conversation/ConversationComposerRules.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

using namespace tessary;
using State = ConversationDictation::State;

// The current draft decides whether the limit applies: a draft within 4,000 UTF-16 units has the
// proposed text cut, while one already over it takes the new text whole. So 4,500 units plus one
// typed character give 4,501.
TEST(ConversationComposerRules, TypingLimitCutsOnlyADraftThatWasWithinTheLimit)
{
    const QString four = QString(4000, u'a');
    // 3,999 letters and then an emoji: the 4,000th unit is the first half of a surrogate pair.
    const QString split = QString(3999, u'b') + QString::fromUtf16(u"\U0001F600") + QString(100, u'c');
    const QString over = QString(4500, u'd');
    struct Case {
        const char* name;
        QString current;
        QString proposed;
        qsizetype expectedSize;
    };
    const Case cases[] = {
        {"exactly the limit is kept", QString(), four, 4000},
        {"a paste of 5,000 keeps 4,000", QString(), QString(5000, u'x'), 4000},
        {"half a surrogate pair is dropped too", QString(), split, 3999},
        {"a draft already over the limit keeps every typed character", over, over + u'e', 4501},
        {"shortening back under the limit is stored as it is", over, QString(10, u'f'), 10},
    };
    // The size alone would not show which part was kept, so the result must also be the beginning
    // of the proposed text.
    for (const Case& c : cases) {
        const QString limited = ConversationComposerRules::limitedDraft(c.current, c.proposed);
        EXPECT_EQ(limited.size(), c.expectedSize) << c.name;
        EXPECT_TRUE(c.proposed.startsWith(limited)) << c.name;
    }
    // Once back within the limit, the limit applies again.
    EXPECT_EQ(ConversationComposerRules::limitedDraft(QString(10, u'f'), QString(4001, u'g')).size(), 4000);
}

// Whitespace alone is no content unless the second argument is above zero, and it yields no text
// to send. Otherwise only the ends are trimmed.
TEST(ConversationComposerRules, ContentSentTextAndNotices)
{
    EXPECT_FALSE(ConversationComposerRules::hasContent(QStringLiteral("  \n "), 0));
    EXPECT_TRUE(ConversationComposerRules::hasContent(QStringLiteral("  \n "), 1));
    EXPECT_FALSE(ConversationComposerRules::sentText(QStringLiteral(" \n ")).has_value());
    EXPECT_EQ(ConversationComposerRules::sentText(QStringLiteral("\n  hello there \n")), QStringLiteral("hello there"));

    // The length notice takes precedence over the one for the dictation state: 4,001 characters
    // hide the blocked notice, while exactly 4,000 let the saved one through.
    EXPECT_EQ(ConversationComposerRules::notice(QString(4001, u'a'), State::blocked),
              QString::fromUtf8(ConversationComposerRules::lengthNotice));
    EXPECT_EQ(ConversationComposerRules::notice(QString(4000, u'a'), State::saved),
              QString::fromUtf8(ConversationComposerRules::savedNotice));
    EXPECT_EQ(ConversationComposerRules::notice(QString(), State::blocked),
              QString::fromUtf8(ConversationComposerRules::blockedNotice));
    EXPECT_FALSE(ConversationComposerRules::notice(QString(), State::recording).has_value());
}

TEST(ConversationComposerRules, DictationBarStatesAndPreparationMessages)
{
    for (State s : {State::permission, State::recording, State::transcribing, State::saved, State::failed, State::empty,
                    State::sending})
        EXPECT_TRUE(ConversationDictation::showsBar(s));
    // Blocked has a notice, as tested above, but no bar, so the two must not be derived from each
    // other.
    for (State s : {State::idle, State::review, State::blocked, State::deliveryUncertain})
        EXPECT_FALSE(ConversationDictation::showsBar(s));

    using Kind = ConversationImagePreparationError::Kind;
    // The wording is compared literally, so changing a message means changing it here too.
    EXPECT_EQ(ConversationImagePreparationError(Kind::tooManyImages).message(),
              QStringLiteral("You can attach up to four images."));
    EXPECT_EQ(ConversationImagePreparationError(Kind::unreadableImage).message(),
              QStringLiteral("That image couldn't be opened."));
    EXPECT_EQ(ConversationImagePreparationError(Kind::couldNotMeetSizeLimit).message(),
              QStringLiteral("That image couldn't be made small enough to send."));
}

TEST(ConversationAttachable, ImagesDocumentsAndTextOnly)
{
    const QMimeDatabase db;
    struct Case {
        const char* type;
        bool attachable;
        // Null for images and refused types, which skips the check of the sent type.
        const char* sentAs; // for documents
    };
    // CSV and PDF keep their own type, but C++ source is sent as text/plain.
    const Case cases[] = {
        {"image/png", true, nullptr},
        {"image/jpeg", true, nullptr},
        {"application/pdf", true, "application/pdf"},
        {"text/csv", true, "text/csv"},
        {"text/plain", true, "text/plain"},
        {"text/x-c++src", true, "text/plain"},
        {"video/mp4", false, nullptr},
        {"application/zip", false, nullptr},
        {"application/octet-stream", false, nullptr},
    };
    for (const Case& c : cases) {
        const QMimeType type = db.mimeTypeForName(QString::fromLatin1(c.type));
        // A name the MIME database does not know gives an invalid type, so the test stops here
        // instead of judging that type.
        ASSERT_TRUE(type.isValid()) << c.type;
        EXPECT_EQ(ConversationAttachable::isAttachable(type), c.attachable) << c.type;
        if (c.sentAs) {
            EXPECT_EQ(ConversationAttachable::fileMimeType(type), QString::fromLatin1(c.sentAs)) << c.type;
        }
    }
    // A file whose type is not known at all cannot be attached.
    EXPECT_FALSE(ConversationAttachable::isAttachable(std::nullopt));
    EXPECT_TRUE(ConversationAttachable::isImage(db.mimeTypeForName(QStringLiteral("image/webp"))));
}
