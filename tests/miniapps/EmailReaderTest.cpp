/*
 * Exercises the mail reader widget: which view a body gets, what an HTML mail may load or open,
 * how tall the view grows and where long bodies are cut. A typical case builds a reader from a
 * body and an optional format, brings it on screen through ready, then inspects the HTML view or
 * the plain one. The fixture records the links passed to the URL opener, and its local server's
 * request log shows whether a mail fetched anything. Loading goes through the event loop, which is
 * what ready waits for.
 */
#include "StandInBackend/StandInServer.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "tests/support/HostileContent.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::waitUntil;

namespace {

// Shows the reader and waits until its body is on screen at the reader's width.
void ready(MiniAppEmailReader& reader)
{
    // The size comes before the wait because the height of a body depends on the width it wraps
    // at.
    reader.resize(640, 400);
    reader.show();
    // On a timeout the assertion returns from this helper alone; the failure is recorded and the
    // calling test goes on.
    ASSERT_TRUE(waitUntil([&] { return reader.isReady(); }));
    // A plain body has no HTML view, so the pointer may be null here.
    if (reader.htmlView() && reader.htmlView()->isVisible())
        reader.htmlView()->settle();
}

struct EmailReaderTest : test::StandInFixture {
    QList<QUrl> opened;
    void SetUp() override
    {
        test::StandInFixture::SetUp();
        // The handler captures this fixture, so TearDown has to clear it; otherwise a later open
        // would call into a destroyed object.
        URLOpener::setHandler([this](const QUrl& url) { opened.append(url); });
    }
    void TearDown() override { URLOpener::setHandler({}); }

    static void settle(MiniAppEmailReader& reader) { ready(reader); }
};

TEST_F(EmailReaderTest, OnlyTheExactFormatHTMLIsLaidOutAsHTML)
{
    const QString body = QStringLiteral("<b>hi</b>");
    // The match is case-sensitive: HTML in capitals gets the plain view, just as text and a
    // missing format do.
    for (const std::optional<QString>& format :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("HTML")),
          std::optional<QString>(QStringLiteral("text"))}) {
        MiniAppEmailReader reader(body, format);
        ASSERT_EQ(reader.htmlView(), nullptr);
        ASSERT_NE(reader.plainView(), nullptr);
        ready(reader);
        EXPECT_EQ(reader.plainView()->previewText(), body);
        EXPECT_EQ(reader.plainView()->toPlainText(), body) << "shown as typed, tags included";
        EXPECT_TRUE(reader.plainView()->isReadOnly());
    }
    // An empty plain body shows a placeholder sentence, while an empty HTML body still gets an
    // HTML view.
    MiniAppEmailReader empty(QString(), std::nullopt);
    ready(empty);
    EXPECT_EQ(empty.plainView()->previewText(), QStringLiteral("No text content returned."));
    MiniAppEmailReader emptyHTML(QString(), QStringLiteral("html"));
    ASSERT_NE(emptyHTML.htmlView(), nullptr);
    // This reader is never shown, so 120 is the height it has before its content is laid out on
    // screen.
    EXPECT_EQ(emptyHTML.htmlView()->displayHeight(), 120);
}

TEST_F(EmailReaderTest, WrappedDocumentIsExact)
{
    // The whole text is compared, line breaks included, so a change to the policy or the style has
    // to be repeated here. The body goes in unaltered. The policy starts from nothing allowed and
    // opens up inline styles and images alone.
    EXPECT_EQ(MiniAppEmailReader::wrappedDocument(QStringLiteral("<p>x</p>")),
              QStringLiteral("<!doctype html><html><head>\n"
                             "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
                             "'none'; style-src 'unsafe-inline'; img-src https: http: data:; font-src 'none'; "
                             "frame-src 'none'; form-action 'none'; base-uri 'none'\">\n"
                             "<meta name=\"referrer\" content=\"no-referrer\">\n"
                             "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
                             "<style>body{margin:0;font:16px/1.5 -apple-system,sans-serif;color:#202420;"
                             "background:white;overflow-wrap:anywhere}img{max-width:100%;height:auto}"
                             "table{max-width:100%}pre{white-space:pre-wrap}</style>\n"
                             "</head><body>\n<p>x</p></body></html>"));
}

TEST_F(EmailReaderTest, HostileMailFetchesNothingReadsNoFileAndRunsNothing)
{
    QTemporaryDir dir;
    // The file holds a picture that decodes, so a null resource for its path below means it was
    // not loaded. With a missing file the check would pass for the wrong reason.
    const QString secretPath = dir.filePath(QStringLiteral("secret.png"));
    {
        QFile secret(secretPath);
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write(test::ImageFixtures::encode(test::ImageFixtures::solid(4, 4), "PNG"));
    }
    const QString web = baseUrl.toString();
    const QByteArray dataPNG = test::ImageFixtures::encode(test::ImageFixtures::solid(10, 10), "PNG").toBase64();
    // %1 stands for the server's address, %2 for the local file and %3 for the embedded picture.
    // Passing all three to one arg call replaces them in a single pass, so a percent sign inside
    // an inserted value is not expanded again.
    const QString body =
        QStringLiteral("<html><head><meta http-equiv=\"refresh\" content=\"0;url=%1/refresh\">"
                       "<link rel=\"stylesheet\" href=\"%1/style.css\"><style>@import url(%1/import.css);</style>"
                       "<script>document.location='%1/script'</script></head><body>"
                       "<p>Visible words</p><img src=\"%1/pixel.png\"><img src=\"file://%2\"><img src=\"%2\">"
                       "<iframe src=\"%1/frame\"></iframe><form action=\"%1/form\"><input name=q></form>"
                       "<table background=\"%1/bg.png\"><tr><td background=\"%1/td.png\">cell</td></tr></table>"
                       "<img src=\"data:image/png;base64,%3\">"
                       "<a href=\"javascript:alert(1)\">js</a></body></html>")
            .arg(web, secretPath, QString::fromLatin1(dataPNG));
    const QUrl dataURL(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(dataPNG));
    MiniAppEmailReader reader(body, QStringLiteral("html"));
    settle(reader);
    MiniAppReaderDocument* document = reader.htmlView()->readerDocument();
    // Only the picture the mail carries is shown, decoded in place of its address; every other
    // picture is gone before the document exists, so nothing is ever asked for.
    const QList<QUrl> pictures = document->imageURLs();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_FALSE(document->resource(QTextDocument::ImageResource, pictures[0]).isNull());
    // Zero because the addresses were dropped earlier, which left the document nothing to refuse.
    EXPECT_EQ(document->refusedLoads(), 0);
    for (const QString& address :
         {web + QStringLiteral("/pixel.png"), QStringLiteral("file://") + secretPath, secretPath})
        EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(address)).isNull()) << address.toStdString();
    // A refresh or a late fetch would start from the event loop. Twenty rounds of up to 5 ms let
    // it happen before the log is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_TRUE(reader.htmlView()->toPlainText().contains(u"Visible words"));
    // Script source must disappear altogether and not turn up as visible words.
    EXPECT_FALSE(reader.htmlView()->toPlainText().contains(u"document.location"));
    EXPECT_FALSE(reader.htmlView()->toHtml().contains(u"<form"));
    (void)dataURL;
}

TEST_F(EmailReaderTest, LinksLeaveOnlyByTheRuleAndTheViewNeverNavigates)
{
    MiniAppEmailReader reader(QStringLiteral("<a href=\"https://example.com/\">x</a>"), QStringLiteral("html"));
    settle(reader);
    // Taken before the clicks and compared afterwards, so a link that replaced the page would
    // show.
    const QString before = reader.htmlView()->toHtml();
    // Emitting the signal directly needs no mouse or layout, and lets addresses be tried that the
    // body does not contain.
    for (const char* href :
         {"https://example.com/a", "http://example.com/b", "mailto:ada@example.com", "MAILTO:bo@example.com",
          "javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "tel:+15551234567",
          "https://user:pw@example.com/", "https://trusted.example@attacker.example/", "relative/page"})
        emit reader.htmlView()->anchorClicked(QUrl(QString::fromLatin1(href)));
    // Four of the eleven addresses leave, in click order. QUrl lowercases the scheme while
    // parsing, so the capital MAILTO passes like the small one. The two https addresses with a
    // user part before the host are dropped in spite of their scheme.
    EXPECT_EQ(
        opened,
        (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")), QUrl(QStringLiteral("http://example.com/b")),
                     QUrl(QStringLiteral("mailto:ada@example.com")), QUrl(QStringLiteral("MAILTO:bo@example.com"))}));
    EXPECT_EQ(reader.htmlView()->toHtml(), before);
}

TEST(MiniAppReaderText, HeightFollowsTheContentWithinItsClampAndHysteresis)
{
    using Fit = MiniAppReaderText::Fit;
    // The fixed arguments are a view width of 600 and height limits of 80 and 24000.
    const auto fit = [](double h, double w) { return MiniAppReaderText::fit(h, w, 600, 80, 24000); };
    // A height of 10 is raised to 80, and 500.4 is rounded up to 501 so that the last row is not
    // clipped. 30000 is capped at 24000 and scrolls inside, while exactly 24000 fits and does not.
    // Sideways, one point too wide (601) is tolerated and two (602) turn scrolling on.
    const std::tuple<double, double, int, bool, bool> cases[] = {
        {10, 600, 80, false, false},       {500.4, 600, 501, false, false}, {30000, 600, 24000, true, false},
        {24000, 600, 24000, false, false}, {500, 602, 500, false, true}, // a table two points wider than the view
        {500, 601, 500, false, false},
    };
    for (const auto& [h, w, height, vertical, horizontal] : cases) {
        const Fit f = fit(h, w);
        EXPECT_EQ(f.height, height) << h;
        EXPECT_EQ(f.scrollVertically, vertical) << h;
        EXPECT_EQ(f.scrollHorizontally, horizontal) << w;
    }

    // With 3000 lines, anything above 8 points a line passes the 24000 cap, so the result does not
    // hang on the exact font.
    MiniAppEmailReader tall(QStringLiteral("<p>") + QStringLiteral("line<br>").repeated(3000) + QStringLiteral("</p>"),
                            QStringLiteral("html"));
    ready(tall);
    EXPECT_EQ(tall.htmlView()->displayHeight(), 24000);
    EXPECT_TRUE(tall.htmlView()->scrollsInside());

    // The opposite end: a single line needs less than the minimum, so the view stays at 80 with
    // nothing to scroll.
    MiniAppEmailReader small(QStringLiteral("<p>one line</p>"), QStringLiteral("html"));
    ready(small);
    EXPECT_EQ(small.htmlView()->displayHeight(), 80);
    EXPECT_FALSE(small.htmlView()->scrollsInside());
}

TEST_F(EmailReaderTest, HugeAndDeeplyNestedBodiesStayBounded)
{
    using H = test::HostileContent;
    // The tags are opened and never closed. The word after them must still reach the page, so deep
    // nesting may not swallow the text.
    MiniAppEmailReader deep(H::repeated(QStringLiteral("<div><span>"), 10000) + QStringLiteral("deep"),
                            QStringLiteral("html"));
    settle(deep);
    EXPECT_LE(deep.htmlView()->displayHeight(), 24000);
    EXPECT_TRUE(deep.htmlView()->toPlainText().contains(u"deep"));

    // Past the budget: what fits, and the reader says so.
    MiniAppEmailReader big(H::paragraph(ReaderBudget::maxMailCharacters + 10), QStringLiteral("html"));
    settle(big);
    EXPECT_TRUE(big.isCut());
    // The notice is looked up by its object name, so renaming that widget breaks this line.
    EXPECT_TRUE(big.findChild<QWidget*>(QStringLiteral("mail-too-long"))->isVisible());
    EXPECT_LE(big.htmlView()->displayHeight(), 24000);
    EXPECT_TRUE(server->requests().isEmpty());

    // A style-sheet link hides nothing after it.
    MiniAppEmailReader linked(H::linkedStyleSheet(), QStringLiteral("html"));
    settle(linked);
    EXPECT_TRUE(linked.htmlView()->toPlainText().contains(u"After"));
    EXPECT_FALSE(linked.isCut());
}

TEST_F(EmailReaderTest, APlainBodyFillsASliceAtATimeWithinItsBudget)
{
    using H = test::HostileContent;
    MiniAppEmailReader lines(H::lines(5000), std::nullopt);
    ready(lines);
    ASSERT_NE(lines.plainView(), nullptr);
    // A text document has one block more than it has line breaks, so 5001 blocks mean that all
    // 5000 breaks arrived and no slice was lost.
    EXPECT_EQ(lines.plainView()->document()->blockCount(), 5001);
    EXPECT_FALSE(lines.isCut());
    EXPECT_EQ(lines.plainView()->height(), MiniAppEmailReader::maximumPlainHeight);
    // Shorter text: the view grows with it, a line at a time.
    MiniAppEmailReader few(H::lines(50), std::nullopt);
    ready(few);
    const double line = QFontMetricsF(few.plainView()->font()).lineSpacing();
    // At least 50 line heights, so that no line is hidden, and at most 53, which leaves a little
    // slack for margins and a closing empty line.
    EXPECT_GE(few.plainView()->height(), 50 * line);
    EXPECT_LE(few.plainView()->height(), 53 * line);

    // One character over the budget is the smallest overrun: the reader counts as cut and keeps
    // exactly the budgeted number of characters.
    MiniAppEmailReader huge(H::plainText(ReaderBudget::maxPlainCharacters + 1), std::nullopt);
    ready(huge);
    EXPECT_TRUE(huge.isCut());
    EXPECT_EQ(huge.plainView()->previewText().size(), ReaderBudget::maxPlainCharacters);
    EXPECT_EQ(huge.plainView()->height(), MiniAppEmailReader::maximumPlainHeight);
}

} // namespace

namespace {

// Short plain bodies show whole, without scrolling inside, whatever width they are wrapped at.
TEST_F(EmailReaderTest, AShortPlainBodyShowsWholeWithoutScrollingInside)
{
    // The bodies cover a short line, explicit breaks with blank lines between them, one long
    // paragraph that takes more rows as the view narrows, and a closing line break, which adds an
    // empty last row.
    const QString bodies[] = {
        QStringLiteral("Thanks, Ana. I'll read them before Thursday."),
        QStringLiteral("Hi,\n\nHere are the files for Thursday: the report, the chart, my notes and the archive.\n"
                       "<b>This stays plain text.</b>\n\nAna"),
        QStringLiteral("Wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww "
                       "wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww wwwww."),
        QStringLiteral("Last line\n"),
    };
    for (const QString& body : bodies)
        for (const int width : {760, 640, 300}) {
            MiniAppEmailReader reader(body, std::nullopt);
            ready(reader);
            reader.resize(width, 400);
            // ready leaves the reader 640 wide, so at 760 and 300 the inner view has to follow the
            // new width first. Reading the scroll range earlier would measure the old wrapping.
            ASSERT_TRUE(waitUntil([&] { return reader.plainView()->width() == width; }));
            QCoreApplication::processEvents();
            const QScrollBar* inner = reader.plainView()->verticalScrollBar();
            // A maximum of 0 means that the text has nowhere to scroll, so all of it is visible.
            EXPECT_EQ(inner->maximum(), 0) << width << " " << body.toStdString();
            EXPECT_LT(reader.plainView()->height(), MiniAppEmailReader::maximumPlainHeight);
        }
}

} // namespace
