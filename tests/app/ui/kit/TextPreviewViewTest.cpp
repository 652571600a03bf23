/*
 * Exercises two ways of showing long text without doing all the work at once. TextPreviewView
 * fills its document slice by slice, so the tests wait for isComplete() before they compare the
 * content, and it splits long lines into blocks that copying has to join again. PreviewTextLayout
 * lays out just as much as its box can show and skips the work when text, font, box and wrap mode
 * are unchanged.
 */
#include "Tessary/ui/kit/PreviewTextLayout.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "tests/support/Wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Each line ends with a break, so a document made from the result has one block more than there
// are lines, the empty one after the last break.
QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1\n").arg(i);
    return text;
}

TEST(TextPreviewView, SlicesEndAtTheirLineOrCharacterLimitAndKeepPairsWhole)
{
    // One character that takes two UTF-16 units, so a cut at a plain index can fall inside it.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString text;
        qsizetype from;
        qsizetype end;
    };
    const QString lines = numberedLines(3000);
    const QString longLine(TextPreviewView::sliceCharacters * 2, u'x');
    // The first half of the pair is the last unit a full slice would take and the second half lies
    // just past it, so the slice has to end one unit early.
    const QString pairAtTheCut = QString(TextPreviewView::sliceCharacters - 1, u'a') + pair + QStringLiteral("z");
    const std::vector<Case> cases{
        {"short text is one slice", QStringLiteral("a\nb"), 0, 3},
        {"many lines stop after the line limit", lines, 0, lines.indexOf(QStringLiteral("\n1000\n")) + 1},
        {"a long line stops at the character limit", longLine, 0, TextPreviewView::sliceCharacters},
        {"from the middle", longLine, 10, 10 + TextPreviewView::sliceCharacters},
        {"the last slice takes the rest", longLine, longLine.size() - 5, longLine.size()},
        {"a pair across the cut waits for the next slice", pairAtTheCut, 0, TextPreviewView::sliceCharacters - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextPreviewView::sliceEnd(c.text, c.from), c.end) << c.name;
}

TEST(TextPreviewView, FillsASliceATurnAndEndsWithTheWholeText)
{
    TextPreviewView view;
    QSignalSpy completed(&view, &TextPreviewView::completed);
    const QString text = numberedLines(20000);
    view.setPreviewText(text);
    EXPECT_FALSE(view.isComplete());
    EXPECT_EQ(view.document()->blockCount(), TextPreviewView::sliceLines + 1) << "only the first slice at once";

    // A second text given while the first still fills replaces it; nothing of the first is added later.
    const QString second = numberedLines(5000);
    view.setPreviewText(second);
    ASSERT_TRUE(test::waitUntil([&] { return view.isComplete(); }));
    // Gives a leftover fill step of the first text the chance to run before the content is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.toPlainText(), second);
    // Two texts were set but one signal came: the replaced fill never reports that it is complete.
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0) << "the view stays at the start while it fills";

    view.setPreviewText(QString());
    EXPECT_TRUE(view.isComplete());
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST(TextPreviewView, ALongLineIsShownInBlocksAndCopiedAsItWas)
{
    TextPreviewView view;
    // A minified line with a surrogate pair just at a run's end, then a short line.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString line =
        QString(TextPreviewView::longLineRun - 1, u'a') + pair + QString(3 * TextPreviewView::sliceCharacters, u'b');
    const QString text = line + QStringLiteral("\nend");
    view.setPreviewText(text);
    ASSERT_TRUE(test::waitUntil([&] { return view.isComplete(); }));
    EXPECT_GE(view.document()->blockCount(), int(line.size() / TextPreviewView::longLineRun));
    // QTextBlock::length() counts the block separator, hence the 1 taken off. The limit is one
    // unit above the run so that a surrogate pair at its edge can stay whole.
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        EXPECT_LE(b.length() - 1, TextPreviewView::longLineRun + 1) << "no block grows past the run";

    view.selectAll();
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << "the added breaks are not the text's";
    // A selection from inside the long line into the next one.
    QTextCursor part(view.document());
    // As long as no added break comes before position 10, document position and text index agree
    // there, which is why mid(10) is the expected copy.
    part.setPosition(10);
    part.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    view.setTextCursor(part);
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(10));
}

TEST(PreviewTextLayout, LaysOutOnlyWhatItsBoxShowsAndOnlyWhenSomethingChanged)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    const QSizeF box(120, 60);
    PreviewTextLayout layout;
    EXPECT_TRUE(layout.isEmpty());

    // A short text is laid out whole; a line break starts a line.
    ASSERT_TRUE(layout.set(QStringLiteral("Packing list\nsocks"), font, box, QTextOption::WordWrap));
    EXPECT_EQ(layout.lineCount(), 2);
    // 12 units, the line break and 5 more: all 18 were laid out.
    EXPECT_EQ(layout.laidLength(), 18);

    // A long one only as far as the box shows, the last line perhaps in part.
    QString words;
    while (words.size() < 100000)
        words += QStringLiteral("word ");
    ASSERT_TRUE(layout.set(words, font, box, QTextOption::WordWrap));
    const int lines = layout.lineCount();
    EXPECT_GT(lines, 1);
    // The box is 60 high: if a line takes 12, that allows 60 / 12 + 1 = 6 lines, the extra one for
    // a line cut off at the bottom.
    EXPECT_LE(lines, int(box.height() / QFontMetricsF(font).height()) + 1);
    EXPECT_LT(layout.laidLength(), 1000);

    // Nothing changed: nothing is laid out again. Any change lays out.
    EXPECT_FALSE(layout.set(words, font, box, QTextOption::WordWrap));
    // From here each call changes one input compared with the call before: box, wrap mode, font,
    // then text. An input left out of the comparison would keep a stale layout.
    EXPECT_TRUE(layout.set(words, font, QSizeF(120, 120), QTextOption::WordWrap));
    EXPECT_GT(layout.lineCount(), lines);
    EXPECT_TRUE(layout.set(words, font, QSizeF(120, 120), QTextOption::WrapAtWordBoundaryOrAnywhere));
    QFont larger = font;
    larger.setPixelSize(20);
    EXPECT_TRUE(layout.set(words, larger, QSizeF(120, 120), QTextOption::WrapAtWordBoundaryOrAnywhere));
    EXPECT_TRUE(
        layout.set(QStringLiteral("other"), larger, QSizeF(120, 120), QTextOption::WrapAtWordBoundaryOrAnywhere));

    // Drawn inside its box only.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One unbroken word, far too long for the box, so that text running past the right or bottom
    // edge would leave ink outside.
    ASSERT_TRUE(layout.set(QString(5000, u'x'), font, box, QTextOption::WrapAtWordBoundaryOrAnywhere));
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.setPen(Qt::black);
        layout.draw(p, QPointF(40, 40));
    }
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++(QRectF(QPointF(40, 40), box).contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);

    layout.clear();
    EXPECT_TRUE(layout.isEmpty());
    EXPECT_EQ(layout.lineCount(), 0);
}

} // namespace
} // namespace tessary
