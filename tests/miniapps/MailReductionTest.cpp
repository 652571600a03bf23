/*
 * Checks how HTML mail is reduced to a bounded subset and what the reader makes of it. The first
 * tests call MailReduction in this process, set a few limits low, and count tags or look for text
 * in the HTML that comes back. Later ones go through ReaderService::reduceMailNow, which has a
 * helper do the reduction, falls back to plain text when that is stopped, and holds the decoded
 * pictures to a pixel limit. The written form of a result is checked in between. The last test
 * follows a document from its building thread to the one that shows it.
 */
#include "Tessary/mailreducer/ReducedMail.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/platform/media/ReaderService.h"
#include "tests/support/HostileContent.h"
#include "tests/support/Wait.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

using namespace tessary;
using H = tessary::test::HostileContent;

namespace {

// Without a budget the default limits apply. A test aimed at one limit sets it low, so that a
// small input reaches it.
ReducedMail reduce(const QString& html, const MailReductionBudget& budget = {})
{
    return MailReduction::reduce(html.toUtf8(), budget);
}

TEST(MailReduction, KeepsTheSafeSubsetAndNothingThatLoadsRunsOrHides)
{
    // `kept` is matched as written, `gone` without regard to case and against the text as well as
    // the tags: "go" in the form's row demands that the button's label goes with the button. A
    // link with a refused address loses only the attribute, so `<a>j</a>` keeps its text, and a
    // remote picture leaves its alt text behind.
    const struct {
        const char* html;
        std::vector<const char*> kept;
        std::vector<const char*> gone;
    } cases[] = {
        {"<script>steal()</script><p>a</p>", {"<p>a</p>"}, {"script", "steal"}},
        {"<style>p{color:red}</style><p>a</p>", {"<p>a</p>"}, {"style", "color"}},
        {"<p>Before</p><link rel=\"stylesheet\" href=\"https://x/a.css\"><p>After</p>",
         {"Before", "After"},
         {"<link", "a.css"}},
        {"<a href=\"javascript:alert(1)\">j</a>", {"<a>j</a>"}, {"javascript"}},
        {"<a href=\"https://u:p@example.com/\">c</a>", {"<a>c</a>"}, {"u:p"}},
        {"<a href=\"mailto:ada@example.com\">m</a>", {"href=\"mailto:ada@example.com\""}, {}},
        {"<a href=\"https://example.com/a?b=1&c=2\">w</a>", {"href=\"https://example.com/a?b=1&amp;c=2\""}, {}},
        {"<img src=\"https://tracker.example/p.png\" alt=\"remote\">", {"remote"}, {"<img", "tracker"}},
        {"<form action=\"https://x/\"><input name=q><button>go</button><select><option>o</select></form>t",
         {"t"},
         {"<form", "<input", "<button", "go", "<select"}},
        {"<iframe src=\"https://x/\"></iframe><object data=x></object><embed src=x><svg><script>s()</script></svg>ok",
         {"ok"},
         {"iframe", "object", "embed", "svg", "s()"}},
        {"<p style=\"color:red;background:url(https://x/);position:fixed;font-size:900px\">s</p>",
         {"<p style=\"color:red\">s</p>"},
         {"url", "position", "900"}},
        {"<textarea><table><tr><td>x</td></tr></table></textarea>after", {"after"}, {"textarea", "<table"}},
        {"<meta http-equiv=\"refresh\" content=\"0;url=https://x/\"><base href=\"https://x/\"><title>t</title>body",
         {"body"},
         {"<meta", "<base", "<title"}},
        {"<p onclick=\"x()\" class=\"c\" id=\"i\">a</p>", {"<p>a</p>"}, {"onclick", "class", "id="}},
        {"<!-- <p>hidden</p> --><p>shown &lt;b&gt;</p>", {"<p>shown &lt;b&gt;</p>"}, {"hidden"}},
    };
    for (const auto& c : cases) {
        const ReducedMail mail = reduce(QString::fromUtf8(c.html));
        for (const char* kept : c.kept)
            EXPECT_TRUE(mail.html.contains(QString::fromUtf8(kept))) << c.html << "\n" << mail.html.toStdString();
        for (const char* gone : c.gone)
            EXPECT_FALSE(mail.html.contains(QString::fromUtf8(gone), Qt::CaseInsensitive)) << c.html << "\n"
                                                                                           << mail.html.toStdString();
    }
}

TEST(MailReduction, TablesStayWithinTheirSpansCellsAndNesting)
{
    MailReductionBudget budget;
    // Worked through: a span of 65000 is clamped to 100, so one cell covers 100 x 100 = 10000. Two
    // cells take 20000 of the 25000, and a third would need 30000, which is why two colspans are
    // expected below.
    budget.maxCellArea = 25000;
    budget.maxCells = 100;
    // Spans are clamped, and count against the cells' area until it is spent.
    const ReducedMail spanned = reduce(H::spannedTable(20, 65000), budget);
    EXPECT_TRUE(spanned.html.contains(u"colspan=\"100\" rowspan=\"100\""));
    EXPECT_FALSE(spanned.html.contains(u"65000"));
    EXPECT_EQ(spanned.html.count(u"colspan"), 2) << "past the area's budget a cell spans nothing";
    EXPECT_TRUE(spanned.cut);
    EXPECT_TRUE(spanned.html.contains(u"after"));

    // Tables inside tables stop at the depth limit; deeper ones are their cells' text.
    const ReducedMail nested = reduce(H::nestedTables(50), budget);
    // The depth limit is the budget's default here. The count must equal it, so a reduction that
    // dropped all nested tables would fail as much as one that kept too many.
    EXPECT_EQ(nested.html.count(u"<table"), budget.maxTableDepth);
    EXPECT_TRUE(nested.html.contains(u"deep"));
    EXPECT_LE(nested.html.count(u"<br>"), 2) << "empty rows left out make no empty lines";
    EXPECT_TRUE(nested.cut);

    // Cells and rows past the limit are left out, the rest of the mail is not.
    for (const QString& html : {H::rowOfCells(500), H::tableRows(500)}) {
        const ReducedMail many = reduce(html + QStringLiteral("<p>end</p>"), budget);
        // Rows draw on the same limit as cells, so both tags are added up before the comparison.
        EXPECT_LE(many.html.count(u"<td") + many.html.count(u"<tr"), budget.maxCells);
        EXPECT_TRUE(many.cut);
        EXPECT_TRUE(many.html.contains(u"<p>end</p>"));
    }

    // A row is as wide as the budget allows.
    MailReductionBudget narrow;
    // A fresh budget, so that the limit of 100 cells set above plays no part: of fifty cells in
    // the row, ten remain because of the columns alone.
    narrow.maxColumns = 10;
    const ReducedMail wide = reduce(H::rowOfCells(50), narrow);
    EXPECT_EQ(wide.html.count(u"<td"), 10);
    EXPECT_TRUE(wide.cut);

    // A quote opened inside a tag hides no table from the count.
    const ReducedMail quoted = reduce(QStringLiteral("<b x=a\">") + H::nestedTables(20), budget);
    // In HTML a quote inside an unquoted attribute value is an ordinary character, and the tag
    // ends at its `>`. Counting that took the quote for the start of a string would skip over the
    // tables behind it and let more of them through than the limit.
    EXPECT_EQ(quoted.html.count(u"<table"), budget.maxTableDepth);
}

TEST(MailReduction, TextPicturesAndElementsStayWithinTheirBudget)
{
    MailReductionBudget budget;
    // The word of 800 letters below fits this limit and the paragraph of 5000 does not, which
    // tells a word that is merely broken up from a text that is cut.
    budget.maxTextCharacters = 1000;
    budget.maxPictures = 3;
    budget.maxElements = 50;
    budget.maxDepth = 10;

    // A long word gets a place to break every 80 characters.
    const ReducedMail word = reduce(H::oneWord(800), budget);
    // 0x200B is the zero-width space. 800 / 80 gives ten runs and one break is expected for each,
    // not just for the nine gaps between them. Adding breaks does not count as cutting the mail.
    EXPECT_EQ(word.html.count(QChar(0x200B)), 10);
    EXPECT_FALSE(word.cut);

    const ReducedMail text = reduce(H::paragraph(5000), budget);
    EXPECT_TRUE(text.cut);
    EXPECT_TRUE(text.html.startsWith(u"<p>lorem ipsum"));
    // The limit counts characters of text while the size is that of the HTML, tags included. The
    // result therefore lies a little above 1000, and the upper bound leaves under a hundred
    // characters for markup.
    EXPECT_GT(text.html.size(), 1000) << "what fits is kept";
    EXPECT_LT(text.html.size(), 1100);

    const ReducedMail pictures = reduce(H::dataPictures(10), budget);
    // This has to be an ASSERT, since pictures[0] is read further down. The names count from zero,
    // so pictureName(2) belongs to the third and last picture kept.
    ASSERT_EQ(pictures.pictures.size(), 3u);
    EXPECT_EQ(pictures.html.count(u"<img"), 3);
    EXPECT_TRUE(pictures.html.contains(ReducedMail::pictureName(2)));
    EXPECT_FALSE(pictures.html.contains(u"base64"));
    EXPECT_TRUE(pictures.cut);
    // The HTML refers to a picture by name only; its bytes are handed over beside it, still
    // encoded, and must be something the decoder accepts.
    EXPECT_FALSE(DecodingService::decodeNow(pictures.pictures[0], PicturePurpose::bubble).image.isNull());

    const ReducedMail deep = reduce(H::nestedBlocks(5000), budget);
    EXPECT_LE(deep.html.count(u"<div"), budget.maxDepth);
    EXPECT_TRUE(deep.html.contains(u"deep"));
    const ReducedMail many = reduce(H::repeated(QStringLiteral("<span>s</span>"), 200), budget);
    EXPECT_EQ(many.html.count(u"<span"), budget.maxElements);
    // Each of the 200 texts has one `s`, and each span kept adds two more, in its opening and
    // closing tag: 200 + 50 * 2 = 300. The sum shows that the text of the 150 spans left out is
    // all there.
    EXPECT_EQ(many.html.count(u's'), 200 + budget.maxElements * 2);

    // A block holds only so many inline elements; a line break starts no new block, a paragraph does.
    MailReductionBudget inlines;
    // If a line break began a new block, the count would restart after each `<b>` and all hundred
    // would stay. The `<i>` sits in the second paragraph, where the count has restarted, so it
    // survives although the first paragraph used up its twenty.
    inlines.maxInlinePerBlock = 20;
    const ReducedMail formats = reduce(QStringLiteral("<p>") + H::repeated(QStringLiteral("<b>b</b><br>"), 100)
                                           + QStringLiteral("</p><p><i>i</i></p>"),
                                       inlines);
    EXPECT_EQ(formats.html.count(u"<b>"), 20);
    EXPECT_EQ(formats.html.count(u"<i>"), 1);
    // Every `<br>` contains one `b` and every bold element kept contains two in its tags. Taking
    // those away leaves the letters of the text, and all hundred must still be there.
    EXPECT_EQ(formats.html.count(u'b') - formats.html.count(u"<br>") - 2 * formats.html.count(u"<b>"), 100);
    EXPECT_TRUE(formats.cut);
}

TEST(ReducedMail, TheHelpersWordsAreReadBackExactlyOrNotAtAll)
{
    ReducedMail mail;
    // These ten characters take 13 bytes in UTF-8, so a length counted in one unit and read in the
    // other would show in the round trip.
    mail.html = QStringLiteral("<p>é ✓</p>");
    // The picture's bytes hold newlines and the second picture is empty, so neither the end of a
    // line nor the absence of data can serve to find where a picture ends.
    mail.pictures = {QByteArray("\x89PNG\n\n", 6), QByteArray()};
    mail.cut = true;
    const QByteArray wire = mail.write();
    // The second argument is the largest size accepted: a message of exactly that many bytes is
    // read, and one byte less refuses it.
    EXPECT_EQ(ReducedMail::read(wire, wire.size()), mail);
    EXPECT_FALSE(ReducedMail::read(wire, wire.size() - 1)) << "larger than allowed";
    // One byte missing and one too many are both refused, so the lengths must account for the
    // whole message. A sign before a number is refused as well. The limit of 1 << 20 is far above
    // these sizes, so none of them fails for being too large.
    for (const QByteArray& broken :
         {wire.chopped(1), wire + "x", QByteArray("reduced 0 0 5\nabc"), QByteArray("reduced 0 1 0\npicture -1\n"),
          QByteArray("reduced 2 0 0\n"), QByteArray("reduced 0 0 +1\nx"), QByteArray()})
        EXPECT_FALSE(ReducedMail::read(broken, 1 << 20)) << broken.constData();
}

TEST(MailReduction, TheTextOfMarkupIsNeverMarkup)
{
    // Character references are resolved, so the result can contain `<` and has to be shown as
    // plain text, not put back into HTML. A single newline separates the two texts although a
    // paragraph's end and a `<br>` both lie between them.
    EXPECT_EQ(MailReduction::textOf(u"<p>a &amp; b</p><script>x()</script><style>p{}</style><!-- c --><br>d&lt;e"),
              QStringLiteral("\na & b\nd<e"));
    // A tag that is never closed gives no text at all, not its raw characters.
    EXPECT_EQ(MailReduction::textOf(u"<b"), QString());
}

TEST(ReaderService, MailTheParserCannotTakeInTimeShowsAsItsText)
{
    const QString html = QStringLiteral("<p>one <b>two</b></p>") + H::dataPictures(1);
    const ReaderService::Mail reduced = ReaderService::reduceMailNow(html);
    // An empty `reduced` is also how the fallback looks, and it is dereferenced next. Stopping
    // here keeps a helper that did not run from being mistaken for a wrong reduction.
    ASSERT_TRUE(reduced.reduced) << "the helper ran: " << ReaderService::mailReducer().toStdString();
    EXPECT_TRUE(reduced.reduced->html.contains(u"<b>two</b>"));
    ASSERT_EQ(reduced.pictures.size(), 1);
    EXPECT_FALSE(reduced.cut);

    // The helper is stopped at its budget: the mail shows as its text, said to be cut.
    const ReaderService::Mail stopped = ReaderService::reduceMailNow(H::reopenedFormatting(20000), 0);
    // With a budget of zero the fallback is taken however fast the machine is. It leaves `reduced`
    // empty and fills `plainText`, whose leading newline comes from the opening block, as with
    // textOf().
    EXPECT_FALSE(stopped.reduced);
    EXPECT_TRUE(stopped.cut);
    EXPECT_TRUE(stopped.plainText.startsWith(u"\nx"));
    EXPECT_FALSE(stopped.plainText.contains(u'<'));

    // One character too many is enough. Only `cut` is checked, so the test does not depend on
    // whether the helper finished or the fallback was taken.
    const ReaderService::Mail huge = ReaderService::reduceMailNow(H::paragraph(ReaderBudget::maxMailCharacters + 1));
    EXPECT_TRUE(huge.cut);
}

// What the reducing helper hands back for `html`; it must have run.
ReducedMail reducedByHelper(const QString& html)
{
    ReaderService::Mail mail = ReaderService::reduceMailNow(html);
    // An ASSERT returns without a value and cannot be used in a function that has one. The failure
    // is recorded here and the caller goes on with an empty mail.
    EXPECT_TRUE(mail.reduced) << "the helper ran: " << ReaderService::mailReducer().toStdString();
    return mail.reduced.value_or(ReducedMail{});
}

TEST(ReaderService, NoScriptAnywhereAndNoStyleValueThatIsNotPlainLeavesTheHelper)
{
    // Scripts wherever the parser puts them: in the body after text, inside blocks, cells and
    // drawings, after the body's end.
    const struct {
        const char* html;
        const char* shown;
    } scripts[] = {
        {"<p>a</p><script>steal()</script>", "a"},
        {"<p>a<script>steal()</script>b</p>", "ab"},
        {"<div><span>a</span><SCRIPT type=\"module\">steal()</SCRIPT></div>", "a"},
        {"<table><tr><td>a<script>steal()</script></td></tr></table>", "a"},
        {"<body><p>a</p></body><script>steal()</script>", "a"},
        {"<p>a</p><svg><script>steal()</script></svg>", "a"},
        {"<p>a</p><noscript><p>steal()</p></noscript>", "a"},
    };
    for (const auto& c : scripts) {
        const ReducedMail mail = reducedByHelper(QString::fromUtf8(c.html));
        // Case is ignored because one of the inputs writes its tag in capitals. The check for
        // "steal" catches a script whose tags were removed but whose code was left behind as text.
        EXPECT_FALSE(mail.html.contains(u"script", Qt::CaseInsensitive)) << c.html << "\n" << mail.html.toStdString();
        EXPECT_FALSE(mail.html.contains(u"steal")) << c.html << "\n" << mail.html.toStdString();
        EXPECT_EQ(MailReduction::textOf(mail.html).remove(u'\n'), QString::fromUtf8(c.shown)) << c.html;
    }

    // Declarations of allowed properties whose values could fetch, compute or hide something.
    const struct {
        // A declaration is refused as a whole and its neighbours stay. Parentheses are enough to
        // refuse one, which is why rgb() goes along with url() and calc(), and character
        // references have become parentheses by the time the value is looked at.
        const char* style;
        const char* kept;
    } styles[] = {
        {"color:#ff0000;font-weight:bold", "color:#ff0000;font-weight:bold"},
        {"color:rgb(255,0,0);font-weight:bold", "font-weight:bold"},
        {"background-color:url(https://tracker.example/p.png);color:red", "color:red"},
        {"color:expression(alert(1))", ""},
        {"font-size:calc(10px + 90vw);text-align:center", "text-align:center"},
        {"color:\\72 ed;font-style:italic", "font-style:italic"},
        {"color:red\\9", ""},
        {"color:&#40;red&#41;", ""},
        {"color:red/**/;text-decoration:underline", "text-decoration:underline"},
        {"color:red !important", ""},
        {"color:\"red\"", ""},
    };
    for (const auto& c : styles) {
        // Written as mail writes it, character references included.
        const QString html = QStringLiteral("<p style='%1'>s</p>").arg(QString::fromUtf8(c.style));
        const ReducedMail mail = reducedByHelper(html);
        const QString kept = QString::fromUtf8(c.kept);
        // The whole output is compared, so nothing extra can slip in. When no declaration is left
        // the style attribute goes too, instead of staying empty.
        EXPECT_EQ(mail.html,
                  kept.isEmpty() ? QStringLiteral("<p>s</p>") : QStringLiteral("<p style=\"%1\">s</p>").arg(kept))
            << c.style;
    }
}

TEST(ReaderService, PicturesPastTheirPixelsInAllGoAndTheMailIsCut)
{
    // Each picture is decoded to fit 1024 pixels square: fifteen of them fit the mail's pixels,
    // the sixteenth would not.
    const qint64 each = qint64(ReaderService::pictureSide) * ReaderService::pictureSide;
    const int fitting = int(ReaderService::maxMailPicturePixels / each);
    // Pins the two constants the test is built on: if either changes so that another number fits,
    // the test stops here and not in a confusing place below.
    ASSERT_EQ(fitting, 15);
    using H = test::HostileContent;
    const ReaderService::Mail within = ReaderService::reduceMailNow(H::dataPictures(fitting, 1024));
    ASSERT_TRUE(within.reduced);
    EXPECT_EQ(within.pictures.size(), fitting);
    EXPECT_FALSE(within.cut);

    const ReaderService::Mail past =
        ReaderService::reduceMailNow(H::dataPictures(fitting + 3, 1024) + QStringLiteral("<p>after</p>"));
    ASSERT_TRUE(past.reduced);
    // Eighteen pictures go in and the last three are dropped; the first fifteen keep their places
    // and names.
    EXPECT_EQ(past.pictures.size(), fitting);
    qint64 pixels = 0;
    for (int i = 0; i < fitting; ++i) {
        // The map is keyed by the same names the HTML uses. A missing key yields a null image,
        // whose size fails the next check.
        const QImage picture = past.pictures.value(QUrl(ReducedMail::pictureName(i)));
        EXPECT_EQ(picture.size(), QSize(1024, 1024)) << i;
        pixels += qint64(picture.width()) * picture.height();
    }
    EXPECT_LE(pixels, ReaderService::maxMailPicturePixels);
    EXPECT_FALSE(past.pictures.contains(QUrl(ReducedMail::pictureName(fitting))));
    EXPECT_TRUE(past.cut);
    EXPECT_TRUE(past.reduced->html.contains(u"<p>after</p>")) << "the text after them stays";
}

TEST(ReaderService, MarkupPastItsCharactersIsReadToThereAndTheMailIsCut)
{
    // A comment that runs past the budget hides the paragraph after it: nothing past the budget
    // is ever read.
    const QString head = QStringLiteral("<p>first</p><!--");
    const QString tail = QStringLiteral("--><p>after</p>");
    // `commentEnd` characters in, the comment closes.
    const auto mail = [&](qsizetype commentEnd) { return head + QString(commentEnd - head.size(), u'x') + tail; };
    // The comment's end starts right at the limit, so what is read ends inside an open comment.
    // Had the closing `-->` been read, "after" would show.
    const ReaderService::Mail past = ReaderService::reduceMailNow(mail(ReaderBudget::maxMailCharacters));
    ASSERT_TRUE(past.reduced);
    EXPECT_TRUE(past.reduced->html.contains(u"<p>first</p>"));
    EXPECT_FALSE(past.reduced->html.contains(u"after"));
    EXPECT_TRUE(past.cut);

    // At the budget exactly, the whole mail is read.
    const ReaderService::Mail whole = ReaderService::reduceMailNow(mail(ReaderBudget::maxMailCharacters - tail.size()));
    ASSERT_TRUE(whole.reduced);
    EXPECT_TRUE(whole.reduced->html.contains(u"<p>after</p>"));
    EXPECT_FALSE(whole.cut);
}

TEST(ReaderService, DocumentsAreBuiltOffTheWindowsThreadAndHandedToIt)
{
    // One thread only. The second half relies on this: a build that blocks it keeps the next one
    // from starting.
    ReaderService service(1);
    QObject receiver;
    // Written by the building thread and read by this one, hence atomic.
    std::atomic<QThread*> builtOn = nullptr;
    const auto build = [&builtOn](QTextDocument& document, const ReaderDeadline& deadline, ReaderBuild& result) {
        builtOn = QThread::currentThread();
        document.setPlainText(QStringLiteral("laid out"));
        result.cut = deadline.passed();
    };
    std::optional<ReaderLayout> delivered;
    DecodingService::deliver(service.layOut([] { return new QTextDocument; }, build, 300, {}, &receiver), &receiver,
                             [&](const ReaderLayout& layout) { delivered = layout; });
    ASSERT_TRUE(test::waitUntil([&] { return delivered.has_value(); }));
    ASSERT_TRUE(delivered->document);
    EXPECT_NE(builtOn.load(), QThread::currentThread());
    // A QTextDocument is a QObject and belongs to one thread. It was built elsewhere, so it must
    // have been moved here before this thread may use it.
    EXPECT_EQ(delivered->document->thread(), QThread::currentThread());
    EXPECT_EQ(delivered->width, 300);
    EXPECT_GT(delivered->size.height(), 0);
    EXPECT_FALSE(delivered->build.cut);
    EXPECT_EQ(delivered->document->documentLayout()->documentSize(), delivered->size) << "laid out already";
    // The building thread is gone with its fonts; the document paints with the window's own.
    QImage painted(300, 100, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    QPainter painter(&painted);
    delivered->document->documentLayout()->draw(&painter, {});
    painter.end();
    // The blank image has the same size, format and fill, so any difference between the two comes
    // from the document's drawing.
    EXPECT_NE(painted, [] {
        QImage blank(300, 100, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        return blank;
    }());

    // A build whose receiver is gone before it starts is never run.
    builtOn = nullptr;
    // Shared and captured by value, so the flag lives as long as the build that polls it.
    auto blocker = std::make_shared<std::atomic<bool>>(false);
    service.layOut([] { return new QTextDocument; },
                   [blocker](QTextDocument&, const ReaderDeadline&, ReaderBuild&) {
                       while (!*blocker)
                           QThread::msleep(1);
                   },
                   300, {}, &receiver);
    {
        // The order matters: `gone` is destroyed at the end of this block, while the thread is
        // still held up. Releasing the blocker earlier could let the build start with its receiver
        // alive.
        QObject gone;
        DecodingService::deliver(service.layOut([] { return new QTextDocument; }, build, 300, {}, &gone), &gone,
                                 [](const ReaderLayout&) { ADD_FAILURE() << "delivered to a receiver that is gone"; });
    }
    *blocker = true;
    service.waitForDone();
    // Runs whatever was posted to this thread, so that a wrong delivery would reach the
    // ADD_FAILURE above before the test ends.
    QCoreApplication::processEvents();
    EXPECT_EQ(builtOn.load(), nullptr);
}

} // namespace
