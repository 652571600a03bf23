/*
 * Checks that a library item is labelled by its filename, that a text preview is cut from raw
 * bytes, and that the files of a conversation page are gathered into one list of ids. The file()
 * helper builds the inputs for the label and collecting tests. The tests share no state.
 */
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

ConversationFile file(const char* url, std::optional<QString> artifactID = std::nullopt, const char* name = "f.txt")
{
    ConversationFile f;
    f.artifactID = std::move(artifactID);
    f.url = QString::fromUtf8(url);
    f.filename = QString::fromUtf8(name);
    return f;
}

} // namespace

TEST(ConversationLibraryItem, KindsByExtension)
{
    struct Case {
        const char* name;
        const char* label;
    };
    // Case is ignored and the suffix comes from the last path component, so dir.png/readme is a
    // File although its folder ends in .png. A suffix outside the known sets, such as heic, also
    // falls to File.
    const Case cases[] = {
        {"Report.PDF", "PDF"}, {"photo.JPEG", "Image"}, {"notes.Markdown", "Text"}, {"archive.tar.gz", "File"},
        {"README", "File"},    {"pic.heic", "File"},    {"dir.png/readme", "File"}, {"a/b/main.cpp", "Text"},
        {"x.svelte", "Text"},  {"x.r", "Text"},         {".gitignore", "File"},     {"anim.webp", "Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConversationLibraryItem item{file("https://h/x", std::nullopt, c.name), false};
        EXPECT_EQ(item.typeLabel(), c.label);
    }
    EXPECT_TRUE(ConversationLibraryItem::isImageFilename(u"a.GIF"));
    EXPECT_TRUE(ConversationLibraryItem::isPDFFilename(u"a.pdf"));
    EXPECT_FALSE(ConversationLibraryItem::isTextFilename(u"a.pdf"));
}

TEST(ConversationLibraryItem, TextSnippet)
{
    EXPECT_EQ(ConversationLibraryItem::textSnippet(""), QString());
    EXPECT_EQ(ConversationLibraryItem::textSnippet("short text"), "short text");
    // The length of 3 keeps the NUL byte in the array; without it the text would end after a.
    EXPECT_FALSE(ConversationLibraryItem::textSnippet(QByteArray("a\0b", 3)));
    EXPECT_FALSE(ConversationLibraryItem::textSnippet("bad \xC3"));
    EXPECT_FALSE(ConversationLibraryItem::textSnippet("overlong \xC0\xAF"));

    // 600 user-perceived characters: a flag counts once, however many units it takes.
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
    QString flags;
    for (int i = 0; i < 700; ++i)
        flags += flag;
    // A flag is four UTF-16 units, so the cut falls after 2400 units, not after 600.
    EXPECT_EQ(ConversationLibraryItem::textSnippet(flags.toUtf8()), flags.left(600 * flag.size()));

    // 1048576 bytes are still accepted; one more gives no snippet at all, not a shorter one.
    QByteArray limit(1024 * 1024, 'a');
    EXPECT_EQ(ConversationLibraryItem::textSnippet(limit)->size(), 600);
    limit.append('a');
    EXPECT_FALSE(ConversationLibraryItem::textSnippet(limit));
}

TEST(ConversationLibraryItem, CollectsSafeFilesOfAPage)
{
    ConversationPage page;
    ConversationMessage newer;
    newer.attachments = {file("https://h/a", QStringLiteral("A")), file("ftp://h/b"), file("https://user@h/c")};
    ConversationMessage older;
    // The second A is a repeat although its URL differs, because the artifactID makes the id;
    // without one the URL does, which drops the second d.
    older.attachments = {file("https://h/a2", QStringLiteral("A")), file("https://h/d"), file("https://h/d")};
    page.data = {newer, older};
    page.earlierDownloads = {file("http://h/e"), file("https:///nohost"), file("not a url")};
    // Uploads carry their own prefix, so A is listed again beside the generated A.
    page.uploads = {file("https://h/a", QStringLiteral("A")), file("https://h/u")};

    std::vector<QString> ids;
    for (const auto& item : ConversationLibraryItem::collect(page))
        ids.push_back(item.id());
    EXPECT_EQ(ids, (std::vector<QString>{"generated:A", "generated:https://h/d", "generated:http://h/e", "upload:A",
                                         "upload:https://h/u"}));
    EXPECT_TRUE(ConversationLibraryItem::collect(ConversationPage{}).empty());
}
