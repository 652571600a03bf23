/*
 * Checks Markdown on its way from untrusted text to a document on screen: which addresses may be
 * opened or loaded, what sanitize() and render() leave of the source, and how the reader widget
 * handles clicks, pictures, long bodies and new widths. Pictures come from a server inside the
 * test, which also records the requests it gets. Two things are shared by the whole process: the
 * handler of URLOpener, which Opened replaces for the length of a test, and the cmark libraries,
 * which the first Markdown loads. The test of that loading must therefore run in a process that
 * has handled no Markdown before.
 */
#include "ImageServer.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/miniapp/CmarkLibrary.h"
#include "Tessary/ui/miniapp/MiniAppImageLoader.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"
#include "Tessary/ui/miniapp/MiniAppMarkdown.h"
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"
#include "tests/support/HostileContent.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/Wait.h"

#include <QTextBlock>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace tessary;
using tessary::test::ImageServer;
using tessary::test::waitUntil;

namespace {

// Records the addresses that would be opened, so that no browser starts during a test. The handler
// is global and holds a pointer to this object: it must stay where it was made, and its destructor
// clears the handler before the list goes.
struct Opened {
    QList<QUrl> urls;
    Opened()
    {
        URLOpener::setHandler([this](const QUrl& url) { urls.append(url); });
    }
    ~Opened() { URLOpener::setHandler({}); }
};

// Visits the text fragments of each block, those in table cells included, and stops at the first
// whose format passes. Formats of blocks, such as check marks, are out of its reach.
bool hasFragment(const QTextDocument& document, const std::function<bool(const QTextCharFormat&)>& test)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (test(it.fragment().charFormat()))
                return true;
    return false;
}

TEST(MiniAppLinkRule, SchemesAndCredentials)
{
    // Pictures follow the narrower rule: mail addresses may be links but not pictures. What stands
    // before an `@` is a user name and not the host, and even an empty one is refused. A relative
    // address has no scheme and fails both rules, so it has to be resolved first.
    const std::tuple<const char*, bool, bool> cases[] = {
        // address, link allowed, picture allowed
        {"https://example.com/a", true, true},          {"HTTP://example.com/a", true, true},
        {"mailto:ada@example.com", true, false},        {"MAILTO:ada@example.com", true, false},
        {"javascript:alert(1)", false, false},          {"data:image/png;base64,AAAA", false, false},
        {"file:///etc/passwd", false, false},           {"tel:+15551234567", false, false},
        {"https://user:pw@example.com/", false, false}, {"https://trusted.example@attacker.example/", false, false},
        {"https://@example.com/", false, false},        {"images/a.png", false, false},
    };
    for (const auto& [address, link, picture] : cases) {
        // QUrl turns the scheme into lower case, which is what makes the rows in capitals equal to
        // the others.
        const QUrl url(QString::fromLatin1(address));
        EXPECT_EQ(MiniAppLinkRule::allowsLink(url), link) << address;
        EXPECT_EQ(MiniAppLinkRule::allowsImage(url), picture) << address;
    }
}

TEST(MiniAppMarkdown, BreakingALongRunNeverSplitsASurrogatePair)
{
    // Runs of pictographs (two UTF-16 units each) broken at every odd and even count.
    for (const int maxRun : {3, 4, 5}) {
        // With a limit of 3 the third unit is the first half of the second pictograph, so a break
        // placed strictly by count would part it from its other half. The limit of 4 falls between
        // two pictographs.
        const QString run = QString(QStringLiteral("😀")).repeated(40);
        const auto sanitized = MiniAppMarkdown::sanitize(QStringLiteral("a ") + run, maxRun);
        ASSERT_TRUE(sanitized);
        EXPECT_TRUE(sanitized->contains(QChar(0x200B))) << "the run is broken";
        for (qsizetype i = 0; i < sanitized->size(); ++i) {
            if (sanitized->at(i).isHighSurrogate()) {
                ASSERT_TRUE(i + 1 < sanitized->size() && sanitized->at(i + 1).isLowSurrogate())
                    << maxRun << " at " << i;
            }
            // Looks backwards as well: the check above finds a first half without its second, this
            // one a second half without its first.
            if (sanitized->at(i).isLowSurrogate()) {
                ASSERT_TRUE(i > 0 && sanitized->at(i - 1).isHighSurrogate()) << maxRun << " at " << i;
            }
        }
    }
}

TEST(MiniAppMarkdown, RawHTMLIsCutAndExtensionsSurvive)
{
    const QString source = QStringLiteral(
        "# Title\n\n<script>alert(1)</script>\n\n<style>body{}</style>\n\n"
        "Hello <b>bold</b> world <img src=x onerror=alert(1)>\n\n"
        "| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ and https://example.com/x\n\n- [x] done\n- [ ] open\n\n"
        "`<i>code</i>`\n");
    // The result is still Markdown and not HTML. Inline tags are taken out but the text between
    // them stays, so `<b>` is gone while "bold" remains.
    const auto sanitized = MiniAppMarkdown::sanitize(source);
    ASSERT_TRUE(sanitized);
    EXPECT_FALSE(sanitized->contains(u"<script")) << sanitized->toStdString();
    EXPECT_FALSE(sanitized->contains(u"<style"));
    EXPECT_FALSE(sanitized->contains(u"<b>"));
    EXPECT_FALSE(sanitized->contains(u"<img"));
    EXPECT_TRUE(sanitized->contains(u"bold"));

    QTextDocument document;
    ASSERT_TRUE(MiniAppMarkdownReader::render(document, source, std::nullopt));
    const QString shown = document.toPlainText();
    // Covers the body of the script block as well as the attribute of the image; neither may turn
    // up as visible text.
    EXPECT_FALSE(shown.contains(u"alert"));
    EXPECT_TRUE(shown.contains(u"Hello bold world"));
    // Code keeps its text as typed.
    EXPECT_TRUE(shown.contains(u"<i>code</i>"));
    EXPECT_TRUE(hasFragment(document, [](const QTextCharFormat& f) { return f.fontStrikeOut(); }));
    EXPECT_TRUE(hasFragment(
        document, [](const QTextCharFormat& f) { return f.isAnchor() && f.anchorHref() == u"https://example.com/x"; }));
    // A table and a check mark belong to blocks, which hasFragment() does not look at, so they are
    // searched for here. currentTable() is null outside a table.
    bool table = false;
    bool checked = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        table = table || qobject_cast<QTextTable*>(QTextCursor(block).currentTable());
        checked = checked || block.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked;
    }
    EXPECT_TRUE(table);
    EXPECT_TRUE(checked);

    QTextDocument empty;
    // An empty source is a success with an empty document, unlike a failed sanitising, which
    // returns false.
    ASSERT_TRUE(MiniAppMarkdownReader::render(empty, QString(), std::nullopt));
    EXPECT_TRUE(empty.toPlainText().isEmpty());
}

TEST(MiniAppMarkdown, AFailedSanitisingShowsTheSourceAsPlainText)
{
    const QString source = QStringLiteral("<b>bold</b> <img src=\"file:///etc/passwd\"> [x](javascript:alert(1))");
    QTextDocument document;
    // The last argument takes the sanitiser's place and fails. The false result does not mean an
    // empty document: the source must be there character for character, with no picture, link or
    // bold text made from it.
    EXPECT_FALSE(MiniAppMarkdownReader::render(document, source, std::nullopt, nullptr, nullptr,
                                               [](const QString&) -> std::optional<QString> { return std::nullopt; }));
    EXPECT_EQ(document.toPlainText(), source);
    EXPECT_FALSE(hasFragment(document, [](const QTextCharFormat& f) { return f.isImageFormat() || f.isAnchor(); }));
    EXPECT_FALSE(hasFragment(document, [](const QTextCharFormat& f) { return f.fontWeight() > QFont::Normal; }));
}

TEST(CmarkLibrary, OpensWithTheFirstMarkdownAndRefusesLibrariesWithoutItsFunctions)
{
    // Holds only as long as nothing in this process has used Markdown; the libraries are mapped by
    // the sanitize() call below.
    EXPECT_FALSE(tessary::test::mappedLibrary("libcmark-gfm")) << "nothing opens it before the first Markdown";
    const std::optional<QString> sanitized = MiniAppMarkdown::sanitize(QStringLiteral("~~gone~~ **kept**"));
    ASSERT_TRUE(sanitized);
    EXPECT_TRUE(sanitized->contains(u"~~gone~~") && sanitized->contains(u"**kept**")) << sanitized->toStdString();
    EXPECT_TRUE(tessary::test::mappedLibrary("libcmark-gfm.so"));
    EXPECT_TRUE(tessary::test::mappedLibrary("libcmark-gfm-extensions.so"));

    const cmark::Library* built = cmark::Library::get();
    ASSERT_TRUE(built);
    Dl_info core{};
    // dladdr() names the file a function was loaded from and returns 0 on failure. That gives a
    // core library known to work, so in the last two pairs only the second name can be the reason
    // for refusing.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(built->parser_new), &core), 0);
    // The C library opens but has none of the functions; neither of a pair half found is taken.
    const std::pair<const char*, const char*> refused[] = {
        {"libtessary-absent.so.0", "libtessary-absent.so.0"},
        {"libc.so.6", "libc.so.6"},
        {core.dli_fname, "libtessary-absent.so.0"},
        {core.dli_fname, "libc.so.6"},
    };
    for (const auto& [coreName, extensionsName] : refused)
        EXPECT_FALSE(cmark::Library::load(coreName, extensionsName)) << coreName << " + " << extensionsName;
}

TEST(MiniAppMarkdownReader, LinksOpenOnlyByTheRule)
{
    // Declared before the reader, so it is destroyed after it and the recording handler outlives
    // the widget.
    Opened opened;
    MiniAppMarkdownReader reader(
        QStringLiteral("[a](javascript:alert(1)) [b](https://u:p@example.com/) "
                       "[c](mailto:ada@example.com) [d](https://example.com/ok) [e](data:text/html,x) "
                       "[f](docs/readme.md)"),
        QUrl(QStringLiteral("https://github.example/org/repo/")));
    // The signal is sent by hand, so the rule is tested at the moment of the click and not only
    // when the links are built.
    for (const char* href : {"javascript:alert(1)", "https://u:p@example.com/", "mailto:ada@example.com",
                             "https://example.com/ok", "data:text/html,x", "docs/readme.md"})
        emit reader.anchorClicked(QUrl(QString::fromLatin1(href)));
    // Three of the six get through, in the order of the clicks. The relative one is resolved
    // against the base, whose trailing slash matters: without it "repo" would be replaced and the
    // result would be org/docs/readme.md.
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl(QStringLiteral("mailto:ada@example.com")),
                                        QUrl(QStringLiteral("https://example.com/ok")),
                                        QUrl(QStringLiteral("https://github.example/org/repo/docs/readme.md"))}));
}

TEST(MiniAppMarkdownReader, PicturesLoadOnlyOverTheWebWithoutCredentialsOrCookies)
{
    ImageServer server;
    const QByteArray png = test::ImageFixtures::encode(test::ImageFixtures::solid(8, 6), "PNG");
    // Any path is answered with the same picture, so a picture that is not loaded was refused by
    // the reader and not by the server.
    server.answer = [&](const QByteArray&) { return ImageServer::ok(png); };
    const QString base = server.base();
    const QString source = QStringLiteral("![rel](img/a.png) inline ![abs](%1/b.png)\n\n"
                                          "![data](data:image/png;base64,%2) ![file](file:///etc/hostname) "
                                          "![cred](http://u:p@127.0.0.1:%3/c.png) ![js](javascript:x)\n")
                               .arg(base, QString::fromLatin1(png.toBase64()))
                               .arg(server.serverPort());
    MiniAppMarkdownReader reader(source, QUrl(base + QStringLiteral("/repo/")));
    reader.resize(600, 400);
    reader.show();
    reader.settle();
    // The four are the data, file, credentials and javascript addresses. The data address holds a
    // valid PNG and is refused for its scheme alone.
    EXPECT_EQ(reader.refusedImages(), 4);
    const QList<QUrl> shown = reader.readerDocument()->imageURLs();
    EXPECT_EQ(shown,
              (QList<QUrl>{QUrl(base + QStringLiteral("/repo/img/a.png")), QUrl(base + QStringLiteral("/b.png"))}));
    ASSERT_TRUE(waitUntil([&] {
        return !reader.readerDocument()->resource(QTextDocument::ImageResource, shown[0]).isNull()
               && !reader.readerDocument()->resource(QTextDocument::ImageResource, shown[1]).isNull();
    }));
    // The address with credentials points at this same server, so fetching it would show as a
    // third request.
    ASSERT_EQ(server.heads.size(), 2);
    for (const QByteArray& head : std::as_const(server.heads)) {
        // Header names are not case-sensitive, hence the lower case. The line break in front makes
        // sure a header's name is matched and not part of some value.
        EXPECT_FALSE(head.toLower().contains("\r\ncookie:")) << head.constData();
        EXPECT_FALSE(head.toLower().contains("\r\nauthorization:")) << head.constData();
    }

    // Without a base a relative address has no scheme and is not shown.
    MiniAppMarkdownReader bare(QStringLiteral("![rel](img/a.png)"), std::nullopt);
    bare.settle();
    EXPECT_EQ(bare.refusedImages(), 1);
    EXPECT_TRUE(bare.readerDocument()->imageURLs().isEmpty());
}

TEST(MiniAppImageLoader, CutOversizedAndEndlessTransfersAreFailures)
{
    ImageServer server;
    const QByteArray png = test::ImageFixtures::encode(test::ImageFixtures::solid(8, 6), "PNG");
    server.answer = [&](const QByteArray& head) -> QByteArray {
        // The data starts with a complete PNG followed by 64 KiB of filling, so it is the limit of
        // 32 KiB that must fail it and not the decoding.
        if (head.contains("/big"))
            return ImageServer::ok(png + QByteArray(64 * 1024, 'x'));
        // Announces 5000 bytes and closes after the small PNG. The picture itself is whole, but a
        // transfer that ends early must not count as loaded.
        if (head.contains("/cut"))
            return "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + png;
        // Both redirects lead to addresses the first request would not have been allowed to use,
        // so the rule has to hold for the target as well.
        if (head.contains("/redirect-file"))
            return "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n";
        if (head.contains("/redirect-cred"))
            return "HTTP/1.1 302 Found\r\nLocation: http://u:p@127.0.0.1:1/x.png\r\nContent-Length: 0\r\n\r\n";
        if (head.contains("/notpicture"))
            return ImageServer::ok("not a picture");
        return {}; // /slow: never answers
    };
    server.trickles = "/trickle";
    MiniAppImageLoader::Limits limits;
    limits.maxBytes = 32 * 1024;
    // Applies to the transfer as a whole, not to the pause between two bytes: at one byte every 20
    // ms a limit on pauses alone would never be reached.
    limits.timeout = std::chrono::milliseconds(400);
    MiniAppImageLoader loader(limits, nullptr);
    QList<QUrl> failed;
    QList<QUrl> loaded;
    QObject::connect(&loader, &MiniAppImageLoader::failed, [&](const QUrl& url) { failed.append(url); });
    QObject::connect(&loader, &MiniAppImageLoader::loaded, [&](const QUrl& url, const QImage&) { loaded.append(url); });
    // "/trickle" sends a byte every 20 ms: only the deadline of the whole transfer ends it.
    const QStringList paths{QStringLiteral("/big"),           QStringLiteral("/cut"),
                            QStringLiteral("/slow"),          QStringLiteral("/trickle"),
                            QStringLiteral("/redirect-file"), QStringLiteral("/redirect-cred"),
                            QStringLiteral("/notpicture")};
    for (const QString& path : paths)
        loader.load(QUrl(server.base() + path));
    // Counts successes too, so a transfer that wrongly succeeds ends the wait at once and is
    // reported by the next check. The 4000 ms are ten times the limit of a single transfer.
    ASSERT_TRUE(waitUntil([&] { return failed.size() + loaded.size() == paths.size(); }, 4000));
    EXPECT_TRUE(loaded.isEmpty());
}

TEST(MiniAppMarkdownReader, HostileBodiesStayBounded)
{
    // Deep nesting and a long body of raw HTML: nothing of the HTML survives, the view stays within its cap.
    QString deep = QString(10000, u'>') + QStringLiteral(" deep\n\n");
    // The tags are left open on purpose, ten thousand deep, behind a quote nested just as far.
    for (int i = 0; i < 10000; ++i)
        deep += QStringLiteral("<div>");
    deep += QStringLiteral("x\n");
    MiniAppMarkdownReader reader(deep, std::nullopt);
    reader.resize(600, 400);
    reader.settle();
    EXPECT_FALSE(reader.readerDocument()->toPlainText().contains(u"<div>"));
    EXPECT_LE(reader.displayHeight(), 24000);
}

TEST(MiniAppMarkdown, HostileShapesStayWithinTheBudget)
{
    using H = test::HostileContent;
    // The limits are set low so that small inputs pass them. maxNesting keeps its default, and the
    // cases on nesting compare with that value.
    MiniAppMarkdown::Budget budget;
    budget.maxCells = 40;
    budget.maxColumns = 8;
    budget.maxPictures = 2;
    budget.maxElements = 500;
    budget.maxTextCharacters = 4000;
    budget.maxInlinePerBlock = 50;
    const auto render = [&](const QString& text) {
        // The first function returns false and the other two accept any address, so what is left
        // out below is left out because of the budget. The result is dereferenced unchecked: each
        // call here must yield one.
        return *MiniAppMarkdown::render(
            text, QUrl(QStringLiteral("https://example.com/")), budget, [] { return false; },
            [](const QUrl&) { return true; }, [](const QUrl&) { return true; });
    };
    const struct {
        const char* name;
        QString source;
        std::function<bool(const MiniAppMarkdown::Rendered&)> holds;
    } cases[] = {
        {"lists nested past the limit flatten", H::nestedLists(500),
         [&](const auto& r) {
             // The lists kept must match the limit exactly, and the innermost text must survive
             // although the lists around it are dropped.
             return r.cut && r.html.count(u"<ul>") == budget.maxNesting && r.html.contains(u"deep");
         }},
        {"quotes nested past the limit flatten", H::nestedQuotes(500),
         [&](const auto& r) { return r.cut && r.html.count(u"<blockquote>") == budget.maxNesting; }},
        {"rows past the cell limit are left out", H::markdownTableRows(100),
         [&](const auto& r) {
             // Rows, header cells and ordinary cells share one limit, so the three counts are
             // added up.
             return r.cut && r.html.count(u"<tr>") + r.html.count(u"<td>") + r.html.count(u"<th>") <= budget.maxCells;
         }},
        {"columns past the limit are left out", H::markdownTableColumns(50),
         [&](const auto& r) { return r.cut && r.html.count(u"<th>") == budget.maxColumns; }},
        {"pictures past the limit are left out", H::repeated(QStringLiteral("![p](p.png) "), 5),
         [&](const auto& r) { return r.cut && r.pictures.size() == budget.maxPictures && r.html.count(u"<img") == 2; }},
        {"text past the limit is cut", H::markdownBody(100000),
         [&](const auto& r) { return r.cut && r.html.size() < 40000; }},
        {"runs of markers are text", H::repeated(QStringLiteral("["), 1000) + H::repeated(QStringLiteral("[a]("), 300),
         [&](const auto& r) { return !r.cut && r.html.count(u"<a ") == 0; }},
        {"a block holds only so many format changes", H::repeated(QStringLiteral("~~a~~ *b* "), 400),
         [&](const auto& r) {
             // Of the 800 format changes in this one block fifty stay. Strikethrough and emphasis
             // draw on the same count, so neither has fifty of its own.
             return r.cut && r.html.count(u"<s>") + r.html.count(u"<em>") == budget.maxInlinePerBlock;
         }},
        {"a long code line wraps", H::codeLine(2000),
         [&](const auto& r) { return r.html.contains(u"pre-wrap") && r.html.count(QChar(0x200B)) == 25; }},
    };
    // The message renders a second time, but only when the check fails, and shows just the first
    // 600 characters.
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(render(c.source))) << c.name << ":\n" << render(c.source).html.left(600).toStdString();
}

TEST(MiniAppMarkdownReader, ALongBodyShowsWhatFitsAndOffersTheBrowser)
{
    Opened opened;
    // A thousand characters more than the reader takes, so the end of the body cannot be shown.
    const QString body = test::HostileContent::markdownBody(ReaderBudget::maxMarkdownCharacters + 1000);
    MiniAppMarkdownReader reader(body, QUrl(QStringLiteral("https://github.example/o/r/pull/7")));
    reader.resize(600, 400);
    reader.show();
    ASSERT_TRUE(waitUntil([&] { return reader.isReady(); }));
    EXPECT_TRUE(reader.lastBuild().cut);
    EXPECT_TRUE(reader.toPlainText().contains(MiniAppMarkdownReader::tooLongText()));
    // The offer is an ordinary link to the reader's base address. Clicking it takes the same way
    // as any link in the text, through the rule and the handler.
    EXPECT_TRUE(hasFragment(*reader.readerDocument(), [](const QTextCharFormat& f) {
        return f.isAnchor() && f.anchorHref() == u"https://github.example/o/r/pull/7";
    })) << "Open in browser";
    emit reader.anchorClicked(QUrl(QStringLiteral("https://github.example/o/r/pull/7")));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://github.example/o/r/pull/7"))});

    // Without a safe address there is nowhere to go: the reader only says so.
    MiniAppMarkdownReader bare(body, std::nullopt);
    // settle() takes the place of the wait on isReady() above: this reader is not shown, and its
    // text is read straight afterwards.
    bare.settle();
    EXPECT_TRUE(bare.toPlainText().contains(MiniAppMarkdownReader::tooLongText()));
    EXPECT_FALSE(bare.toPlainText().contains(MiniAppMarkdownReader::openInBrowserText()));
}

TEST(MiniAppReaderText, ShowsLoadingUntilItsLayoutArrivesAndLaysOutAgainForANewWidth)
{
    MiniAppMarkdownReader reader(test::HostileContent::markdownBody(20000), std::nullopt);
    reader.resize(600, 400);
    reader.show();
    // Must come right after show(), before events are processed: the layout is delivered later,
    // and until then the text is empty.
    EXPECT_FALSE(reader.isReady()) << "nothing is built on the window's thread";
    EXPECT_TRUE(reader.toPlainText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return reader.isReady(); }));
    // The address is kept to notice the exchange. The old document is still in place when the new
    // one arrives, so the two cannot share an address.
    const QTextDocument* first = reader.readerDocument();
    const int tall = reader.displayHeight();
    reader.resize(300, 400);
    EXPECT_EQ(reader.readerDocument(), first) << "the old layout stays on screen until the new one arrives";
    ASSERT_TRUE(waitUntil([&] { return reader.readerDocument() != first; }));
    // Half the width needs more lines. The body has to stay below the reader's height cap at 600
    // wide, or the narrower layout could not come out taller.
    EXPECT_GT(reader.displayHeight(), tall);
    // The text is laid out for the viewport, which can be narrower than the 300 given to the
    // widget.
    EXPECT_EQ(reader.readerDocument()->textWidth(), reader.viewport()->width());
}

} // namespace
