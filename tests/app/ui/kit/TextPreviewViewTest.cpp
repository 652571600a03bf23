#include "Tessary/ui/kit/TextPreviewView.h"
#include "tests/support/Wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessary {
namespace {

QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1\n").arg(i);
    return text;
}

TEST(TextPreviewView, SlicesEndAtTheirLineOrCharacterLimitAndKeepPairsWhole)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString text;
        qsizetype from;
        qsizetype end;
    };
    const QString lines = numberedLines(3000);
    const QString longLine(TextPreviewView::sliceCharacters * 2, u'x');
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
    QCoreApplication::processEvents();
    EXPECT_EQ(view.toPlainText(), second);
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
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        EXPECT_LE(b.length() - 1, TextPreviewView::longLineRun + 1) << "no block grows past the run";

    view.selectAll();
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << "the added breaks are not the text's";
    // A selection from inside the long line into the next one.
    QTextCursor part(view.document());
    part.setPosition(10);
    part.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    view.setTextCursor(part);
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(10));
}

} // namespace
} // namespace tessary
