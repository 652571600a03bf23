/*
 * Loads attachments through ShareContent and checks what comes out: prepared files and one joined
 * text, or the message the sheet would show. The fixture writes its input files into a folder of
 * its own and points TMPDIR at a subfolder, so staging() can show whether a load left a copy
 * behind. load() lets exceptions out, while failure() turns them into the sheet's words, which the
 * case tables compare in full. The last two tests need no fixture: one parses command lines into
 * attachments, the other holds the installed desktop entry against the types the share takes.
 */
#include "TessaryShare/ShareCommandLine.h"
#include "TessaryShare/content/ShareContent.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;
using Kind = ShareError::Kind;

namespace {

// Shared files under a folder of the test's own, and a temporary folder of its own for the staging.
struct ContentFixture : ::testing::Test {
    QTemporaryDir dir;
    // Read while the fixture is constructed, which is before SetUp() replaces the variable, so
    // TearDown() has the former value to put back.
    QByteArray savedTemp = qgetenv("TMPDIR");

    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        // On Unix Qt takes its temporary folder from TMPDIR, so this has to be set before a load
        // runs. The folder is made first, as nothing could be staged in one that doesn't exist.
        qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    }
    void TearDown() override { qputenv("TMPDIR", savedTemp); }

    // Creates or overwrites the file. It is flushed and closed as `file` goes out of scope, so the
    // returned path can be loaded at once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // A picture of 40 by 30 pixels. The format is passed explicitly, so the bytes are PNG whatever
    // the name ends in.
    QString photo(const QString& name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Pads the header with 'x' to exactly `size` bytes: the header has 9, so a size of 64 adds 55.
    // Sizes below 9 can't be made this way, as the header is never cut.
    QString pdf(const QString& name, qint64 size)
    {
        QByteArray bytes = "%PDF-1.4\n";
        bytes.append(QByteArray(size - bytes.size(), 'x'));
        return write(name, bytes);
    }
    ShareContent load(std::vector<ShareAttachment> attachments, CancellationToken cancel = {})
    {
        // Runs the load to its end and rethrows what it throws. Tests that expect a failure catch
        // it themselves or go through failure().
        return test::runTask(ShareContent::load(std::move(attachments), std::move(cancel)));
    }
    // The failure of a load, as the sheet would say it.
    QString failure(std::vector<ShareAttachment> attachments)
    {
        try {
            load(std::move(attachments));
        } catch (const std::exception& error) {
            return ShareContent::describe(error);
        }
        // Matches none of the expected messages, so a load that wrongly succeeds shows up as a
        // failed comparison.
        return QStringLiteral("(loaded)");
    }
    // Lists what is left in the fixture's own temporary folder, wherever TMPDIR points at the
    // moment. Without NoDotAndDotDot the list would hold "." and ".." and never be empty.
    QStringList staging() const { return QDir(dir.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// Names the types by hand, in the given order, where ofFile() is handed only a path. This lets a
// case claim a type that the bytes don't bear out, or a type with no file at all.
ShareAttachment typed(QStringList types, const QString& file)
{
    return ShareAttachment{std::move(types), file, std::nullopt, std::nullopt};
}

} // namespace

TEST_F(ContentFixture, PhotosArePreparedAndPdfsKeptAsTheyAre)
{
    const QString document = pdf("Plan.pdf", ShareContent::largestPdf);
    const ShareContent content = load(
        {ShareAttachment::ofFile(photo("a.png")), ShareAttachment::ofFile(document), ShareAttachment::ofText("Look")});
    ASSERT_EQ(content.files.size(), 2u);
    EXPECT_EQ(content.files[0].mimeType, QStringLiteral("image/jpeg"));
    // A PNG went in and a JPEG comes out, still 40 pixels wide: a picture this small isn't scaled.
    // A PDF reports a width of 0 instead.
    EXPECT_EQ(content.files[0].pixelWidth, 40);
    EXPECT_EQ(content.files[1].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(content.files[1].filename, QStringLiteral("Plan.pdf"));
    EXPECT_EQ(content.files[1].data.size(), ShareContent::largestPdf) << "exactly 3 MiB passes";
    EXPECT_EQ(content.files[1].pixelWidth, 0);
    EXPECT_FALSE(content.files[1].id.isNull());
    EXPECT_EQ(content.text, QStringLiteral("Look"));
    EXPECT_TRUE(staging().isEmpty()) << "every copy is gone";

    // The first registered type that is a picture or a PDF decides, the picture tested first.
    const QString both = write("both.bin", "%PDF-1.4 not a picture");
    // In both cases the bytes fit the type that should win. Had the other type been chosen, the
    // load would throw: these bytes are no picture, and the PNG below lacks the PDF signature.
    EXPECT_EQ(load({typed({"application/pdf", "image/png"}, both)}).files[0].mimeType,
              QStringLiteral("application/pdf"));
    EXPECT_EQ(load({typed({"image/png", "application/pdf"}, photo("b.png"))}).files[0].mimeType,
              QStringLiteral("image/jpeg"));
}

TEST_F(ContentFixture, LimitsAndFormatsRefuseTheWholeShare)
{
    const QString tooLarge = ShareError::text(Kind::tooLarge);
    const QString unsupported = ShareError::text(Kind::unsupported);
    // Seventeen are refused before any is read: the missing files are never looked at.
    std::vector<ShareAttachment> seventeen(17, ShareAttachment::ofFile(dir.filePath("missing.png")));
    EXPECT_EQ(failure(seventeen), tooLarge);
    std::vector<ShareAttachment> sixteen(16, ShareAttachment::ofText("same"));
    // Repeated texts are not merged, unlike repeated links. Sixteen times four units and fifteen
    // separators of two make 94, far below the text limit.
    EXPECT_EQ(load(sixteen).text.count(u"same"), 16) << "plain text is kept every time";
    // Five is well within sixteen attachments, so it is the separate limit of four files that
    // refuses them. With one taken away the same list loads.
    std::vector<ShareAttachment> five(5, ShareAttachment::ofFile(photo("p.png")));
    EXPECT_EQ(failure(five), tooLarge);
    five.pop_back();
    EXPECT_EQ(load(five).files.size(), 4u);
    // Each case names the exact sentence expected, so a refusal for the wrong reason fails too.
    // The size cases sit one step past their limit: one byte for the PDF, one UTF-16 unit for the
    // text.
    const struct {
        const char* what;
        std::vector<ShareAttachment> attachments;
        QString said;
    } cases[] = {
        {"a PDF a byte too large", {ShareAttachment::ofFile(pdf("big.pdf", ShareContent::largestPdf + 1))}, tooLarge},
        {"a PDF without its signature",
         {typed({"application/pdf"}, write("fake.pdf", "%PDX-1.4 ......"))},
         unsupported},
        {"a PDF shorter than its signature", {typed({"application/pdf"}, write("short.pdf", "%PD"))}, unsupported},
        {"a picture that is not one",
         {typed({"image/png"}, write("broken.png", "not a picture"))},
         ConversationImagePreparationError(ConversationImagePreparationError::Kind::unreadableImage).message()},
        {"a file of none of the types", {ShareAttachment::ofFile(write("notes.zip", "PK\x05\x06"))}, unsupported},
        {"a file link", {ShareAttachment::ofURL("file:///etc/passwd")}, unsupported},
        {"a script link", {ShareAttachment::ofURL("javascript:alert(1)")}, unsupported},
        {"a mail link", {ShareAttachment::ofURL("mailto:a@example.com")}, unsupported},
        {"no link at all", {ShareAttachment::ofURL("not a link")}, unsupported},
        {"a type of nothing", {typed({"application/x-unknown"}, {})}, unsupported},
        {"only white space", {ShareAttachment::ofText(" \n\t ")}, unsupported},
        {"nothing", {}, unsupported},
        {"4,001 units", {ShareAttachment::ofText(QString(4001, 'a'))}, tooLarge},
        {"4,000 units of two-unit characters and one more",
         {ShareAttachment::ofText(QString::fromUtf8("\U0001F600").repeated(2000) + "a")},
         tooLarge},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c.attachments), c.said) << c.what;
        // Some of these fail only once a file is being handled, so the copies have to be removed
        // on the way out of an exception as well.
        EXPECT_TRUE(staging().isEmpty()) << c.what;
    }
    // Length is counted in UTF-16 units. This character takes two, so 2,000 of them make exactly
    // 4,000 and pass, while the case above with one "a" more makes 4,001 and is refused.
    EXPECT_EQ(load({ShareAttachment::ofText(QString::fromUtf8("\U0001F600").repeated(2000))}).text.size(), 4000);
}

TEST_F(ContentFixture, TextsAreJoinedTrimmedAndLinksKeptOnce)
{
    // The scheme and host are put in lower case before links are compared, so both spellings are
    // one link, kept at the place of the first. Only the ends of the joined text are trimmed: the
    // three line breaks inside the first text stay.
    const ShareContent content =
        load({ShareAttachment::ofText("\n\n  first\n\n\nsecond"), ShareAttachment::ofURL("HTTPS://Example.com/a"),
              ShareAttachment::ofURL("https://example.com/a"), ShareAttachment::ofText("last \n")});
    EXPECT_EQ(content.text, QStringLiteral("first\n\n\nsecond\n\nhttps://example.com/a\n\nlast"));
    // White space beside a photo is no text at all.
    const ShareContent photoOnly = load({ShareAttachment::ofText("  "), ShareAttachment::ofFile(photo("c.png"))});
    EXPECT_TRUE(photoOnly.text.isEmpty());
    EXPECT_EQ(photoOnly.files.size(), 1u);

    // The user's own words come first, trimmed, then a blank line and the shared text. When either
    // side is blank the separator goes too, so no message starts or ends with empty lines.
    EXPECT_EQ(ShareContent::message("   ", "shared"), QStringLiteral("shared"));
    EXPECT_EQ(ShareContent::message("  mine \n", ""), QStringLiteral("mine"));
    EXPECT_EQ(ShareContent::message(" mine ", "shared"), QStringLiteral("mine\n\nshared"));
}

// A plain-text file offers its text: it is shared as text beside the files, in attachment order, while
// a file of a type none of the four covers still fails the whole share.
TEST_F(ContentFixture, APlainTextFileIsSharedAsItsText)
{
    const QString itinerary = pdf("itin.pdf", 64);
    const QString note = write("note.txt", "Gate B12, boarding 9:40\n");
    const ShareContent both = load({ShareAttachment::ofFile(note), ShareAttachment::ofFile(itinerary)});
    EXPECT_EQ(both.text, QStringLiteral("Gate B12, boarding 9:40"));
    ASSERT_EQ(both.files.size(), 1u);
    EXPECT_EQ(both.files[0].filename, QStringLiteral("itin.pdf"));
    EXPECT_TRUE(staging().isEmpty());

    // On Unix QFile::link() makes a symbolic link. The load is then given a path inside the test's
    // folder while the content lies somewhere else, which is what the /proc, /sys and /dev cases
    // turn on.
    const auto linkTo = [&](const char* name, const QString& target) {
        const QString link = dir.filePath(name);
        EXPECT_TRUE(QFile::link(target, link)) << name;
        return link;
    };
    const QString linked = linkTo("linked.txt", note);
    // A text of the user's own kind, but in the memory the system shares under /dev.
    QTemporaryDir shared(QStringLiteral("/dev/shm/tessary-share-XXXXXX"));
    // The XXXXXX is replaced by a unique ending and the folder is removed with `shared`. The test
    // stops here if it can't be made, since the cases below would then have no file to refuse.
    ASSERT_TRUE(shared.isValid());
    const QString inShm = shared.filePath(QStringLiteral("note.txt"));
    {
        QFile file(inShm);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Gate B12\n");
    }
    const QString tooLarge = ShareError::text(Kind::tooLarge);
    const QString unsupported = ShareError::text(Kind::unsupported);
    // The NUL case passes a length of 3, as a plain C string would end at the NUL. The largest
    // file is one "x" and spaces up to the limit: trimming leaves a single unit, so the file's
    // size is tested without meeting the 4,000-unit limit on text.
    const struct {
        const char* what;
        std::vector<ShareAttachment> attachments;
        QString text; // or the failure, as the sheet says it
    } cases[] = {
        {"texts in attachment order, each as it is",
         {ShareAttachment::ofText("First"), ShareAttachment::ofFile(note),
          ShareAttachment::ofURL("https://a.example/")},
         "First\n\nGate B12, boarding 9:40\n\n\nhttps://a.example/"}, // the file's own line end kept
        {"a text type of its own", {ShareAttachment::ofFile(write("plan.md", "# Plan\n"))}, "# Plan"},
        {"a link to a text file", {ShareAttachment::ofFile(linked)}, "Gate B12, boarding 9:40"},
        {"a file of no type beside it",
         {ShareAttachment::ofFile(note), ShareAttachment::ofFile(write("a.zip", "PK\x05\x06"))},
         unsupported},
        {"text that is not UTF-8", {ShareAttachment::ofFile(write("latin.txt", "caf\xe9\n"))}, unsupported},
        {"text that holds a NUL", {ShareAttachment::ofFile(write("nul.txt", QByteArray("a\0b", 3)))}, unsupported},
        // What a link leads to is no text of the user's when it is the system's own.
        {"a link to the program's environment",
         {ShareAttachment::ofFile(linkTo("env.txt", "/proc/self/environ"))},
         unsupported},
        {"a link to readable text in /proc",
         {ShareAttachment::ofFile(linkTo("version.txt", "/proc/version"))},
         unsupported},
        {"a link into /sys",
         {ShareAttachment::ofFile(linkTo("online.txt", "/sys/devices/system/cpu/online"))},
         unsupported},
        {"a link to a device", {ShareAttachment::ofFile(linkTo("zero.txt", "/dev/zero"))}, unsupported},
        {"a text file under /dev/shm", {ShareAttachment::ofFile(inShm)}, unsupported},
        {"a link to a text file under /dev/shm", {ShareAttachment::ofFile(linkTo("shm.txt", inShm))}, unsupported},
        {"a text file that is gone", {ShareAttachment::ofFile(dir.filePath("gone.txt"))}, unsupported},
        {"the largest text file",
         {ShareAttachment::ofFile(write("wide.txt", "x" + QByteArray(ShareContent::largestTextFile - 1, ' ')))},
         "x"},
        {"a byte more",
         {ShareAttachment::ofFile(write("wider.txt", QByteArray(ShareContent::largestTextFile + 1, 'x')))},
         tooLarge},
    };
    for (const auto& c : cases) {
        QString said;
        try {
            // failure() would drop the text of a load that succeeds, so the text and the message
            // are collected here into one string to compare.
            said = load(c.attachments).text;
        } catch (const std::exception& error) {
            said = ShareContent::describe(error);
        }
        EXPECT_EQ(said, c.text) << c.what;
        EXPECT_TRUE(staging().isEmpty()) << c.what;
    }
}

TEST_F(ContentFixture, StagingIsPrivateAndACancelledLoadStopsBeforeTheNextItem)
{
    CancellationToken cancel;
    // Cancelled before the load begins, so not even the single text is taken, and the load throws
    // rather than returning empty content.
    cancel.cancel();
    EXPECT_THROW(load({ShareAttachment::ofText("x")}, cancel), ShareCancelled);

    // A temporary folder that can hold no folder: nothing can be staged, and the load says so.
    const QString photoPath = photo("d.png");
    // TMPDIR now names a plain file, in which no folder can be made. The photo itself exists, so
    // the failure can only come from the copying.
    qputenv("TMPDIR", QFile::encodeName(write("not-a-folder", "x")));
    EXPECT_EQ(failure({ShareAttachment::ofFile(photoPath)}),
              QStringLiteral("The shared file couldn\u2019t be copied."));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    EXPECT_TRUE(staging().isEmpty());
}

TEST(ShareCommandLine, ArgumentsBecomeAttachmentsInTheirOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.jpg");
    // Opening for writing creates the file, so the path given to the parser is one that exists.
    QFile(file).open(QIODevice::WriteOnly);
    const auto line =
        ShareCommandLine::parse({"tessary-share", file, "--text", "hello", QUrl::fromLocalFile(file).toString(),
                                 "--url=https://example.com/", "https://example.org/x", "--", "--text"},
                                true);
    ASSERT_FALSE(line.error);
    // Eight arguments follow the program's name, but "--text" takes "hello" with it and "--" only
    // ends the options, which leaves six attachments.
    ASSERT_EQ(line.attachments.size(), 6u);
    EXPECT_EQ(line.attachments[0].file, file);
    EXPECT_EQ(line.attachments[1].text, std::optional<QString>("hello"));
    EXPECT_EQ(line.attachments[2].file, file) << "a file: address is the file";
    EXPECT_EQ(line.attachments[3].url, std::optional<QString>("https://example.com/"));
    EXPECT_EQ(line.attachments[4].url, std::optional<QString>("https://example.org/x"));
    EXPECT_EQ(line.attachments[5].file, QDir::current().absoluteFilePath("--text")) << "after --, a name";
    EXPECT_FALSE(line.readsStandardInput);

    // With nothing to share on the line, the second argument decides: false makes the program read
    // standard input, true does not.
    EXPECT_TRUE(ShareCommandLine::parse({"tessary-share"}, false).readsStandardInput);
    EXPECT_FALSE(ShareCommandLine::parse({"tessary-share"}, true).readsStandardInput);
    // An unknown option and an option without its value are errors, not names of files. Only "--"
    // turns a word that starts with dashes into a name.
    EXPECT_TRUE(ShareCommandLine::parse({"tessary-share", "--frobnicate"}, true).error);
    EXPECT_TRUE(ShareCommandLine::parse({"tessary-share", "--url"}, true).error);
    EXPECT_TRUE(ShareCommandLine::parse({"tessary-share", "-h"}, true).help);
}

// The desktop entry offers the share for the types it takes: pictures the decoder reads, PDFs, text and links.
TEST(ShareDesktopEntry, OffersWhatTheShareTakes)
{
    // The macro has to expand to a string literal, as QStringLiteral takes nothing else.
    QFile entry(QStringLiteral(TESSARY_SHARE_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QStringList types;
    QString exec;
    // The numbers passed to mid() are the lengths of the two keys with their equals signs. A
    // desktop entry may end its list with a semicolon, and SkipEmptyParts keeps that from adding
    // an empty type.
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            types = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5));
    }
    // %U hands the program a list of addresses, local files among them as file: addresses, which
    // the parser turns back into paths.
    EXPECT_EQ(exec, QStringLiteral("tessary-share %U"));
    // The list depends on the image plugins Qt finds at run time, so a missing plugin fails this
    // test even when the entry is unchanged.
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : types) {
        if (type.startsWith(u"image/"))
            EXPECT_TRUE(readable.contains(type.toUtf8())) << type.toStdString();
        else
            EXPECT_TRUE(type == u"application/pdf" || type == u"text/plain" || type == u"text/uri-list")
                << type.toStdString();
    }
    // The loop above passes when no MimeType line was found at all. This one doesn't, and it also
    // catches a type dropped from the entry.
    for (const char* needed : {"image/jpeg", "image/png", "application/pdf", "text/plain", "text/uri-list"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(needed))) << needed;
}
