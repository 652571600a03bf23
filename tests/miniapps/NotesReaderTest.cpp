/*
 * Feeds literal strings to the note text widget, the Notion link check, the message and date texts
 * and the connection sheet, then compares what comes out. The note tests start with static helpers
 * that take a single line or row and move on to whole notes, whose document is read only after
 * settle(). The two sheet tests share a static page builder: each sets it before constructing a
 * sheet and clears it at its end, so the stub page does not carry over.
 */
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "TessaryCore/net/APIError.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextBlock>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

using Kind = NativeSafeNoteText::LineKind;

// Order matters because a task line also begins like a bullet: the task rules have to win for "-
// [x] done", while "- [x]glued" has no space after the bracket and falls through to a bullet that
// keeps "[x]" in its text.
TEST(NativeSafeNoteText, LinesAreClassifiedByTheFirstRuleThatMatches)
{
    // Each entry is the raw line, its expected kind and the text left once the marker is gone. "##
    // # Title ##" loses its whole leading run of hashes and spaces but keeps the trailing hashes,
    // and a body line keeps its text unchanged, indentation included.
    const std::tuple<const char*, Kind, const char*> cases[] = {
        {"#tag", Kind::heading, "tag"},
        {"## # Title ##", Kind::heading, "Title ##"},
        {"- [x] done", Kind::taskDone, "done"},
        {"- [X] done", Kind::taskDone, "done"},
        {"- [ ] open", Kind::taskOpen, "open"},
        {"- [x]glued", Kind::bullet, "[x]glued"},
        {"* item", Kind::bullet, "item"},
        {"> quoted", Kind::quote, "quoted"},
        {"| a | b |", Kind::tableRow, "| a | b |"},
        {"+ plus", Kind::body, "+ plus"},
        {"1. first", Kind::body, "1. first"},
        {"  - indented", Kind::body, "  - indented"},
        {"   ", Kind::body, "   "},
        {"", Kind::body, ""},
    };
    for (const auto& [line, kind, text] : cases) {
        const auto classified = NativeSafeNoteText::classify(QString::fromUtf8(line));
        EXPECT_EQ(classified.kind, kind) << line;
        EXPECT_EQ(classified.text, QString::fromUtf8(text)) << line;
    }
}

TEST(NativeSafeNoteText, InlineMarkdownKeepsOnlyPlainWebLinks)
{
    // The pieces join into one line. The picture is reduced to its alternative text, and the mail,
    // script and user-info links keep their label but lose their target; tag-like text is shown
    // literally instead of being read as HTML.
    const auto runs = NativeSafeNoteText::inlineRuns(QStringLiteral(
        "**bold** see ![diagram](https://example.com/a.png) [web](https://example.com/) [mail](mailto:a@example.com) "
        "[js](javascript:alert(1)) [cred](https://u:p@example.com/) <b>tag</b>"));
    QString text;
    QStringList linked;
    bool bold = false;
    // Joining the runs checks the visible text wherever the run boundaries fall, while the bold
    // check needs one run that is exactly "bold".
    for (const auto& run : runs) {
        text += run.text;
        if (run.link)
            linked.append(run.text);
        bold = bold || (run.bold && run.text == u"bold");
    }
    EXPECT_EQ(text, QStringLiteral("bold see diagram web mail js cred <b>tag</b>"));
    EXPECT_EQ(linked, QStringList{QStringLiteral("web")});
    EXPECT_TRUE(bold);

    // Block markers inside the text stay text.
    QString numbered;
    // Without this, text such as "1. first", which classify() leaves as body, would lose its
    // number if the inline pass read it as a list item.
    for (const auto& run : NativeSafeNoteText::inlineRuns(QStringLiteral("1. first")))
        numbered += run.text;
    EXPECT_EQ(numbered, QStringLiteral("1. first"));
}

TEST(NativeSafeNoteText, ShowsEveryLineAndOpensOnlyWebLinks)
{
    QList<QUrl> opened;
    NativeSafeNoteText note(QStringLiteral("# Plan\n- [x] done\n\n> quote [x](https://example.com/q)\n| a |"));
    note.setOpenURL([&](const QUrl& url) { opened.append(url); });
    // Settling comes before any look at the document, as in the other tests that show a whole
    // note.
    note.settle();
    // Four lines, the table's one cell and the block a table is always followed by.
    EXPECT_EQ(note.readerDocument()->blockCount(), 6);
    EXPECT_EQ(note.readerDocument()->findBlockByNumber(0).text(), QStringLiteral("Plan"));
    // Blocks count from zero: 0 is the heading, 1 the task and 2 the blank source line, which
    // keeps a block of its own.
    EXPECT_EQ(note.readerDocument()->findBlockByNumber(2).text(), QString());
    // Emitting the signal directly tests the click handler's own filter, whatever the rendering
    // has already left out: the script URL must not reach the callback, the https one must.
    emit note.anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit note.anchorClicked(QUrl(QStringLiteral("https://example.com/q")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/q"))});
}

// A run of table rows is one table: its cells without the pipes, a header when a delimiter row
// follows the first, each column aligned as the delimiter says; the text around it stays lines.
TEST(NativeSafeNoteText, TableRowsShowAsATable)
{
    // The closing pipe is optional, an escaped pipe becomes part of the cell's text, and inline
    // markers such as "**x**" are still unresolved at this stage.
    const std::pair<const char*, QStringList> rows[] = {
        {"| a | b |", {"a", "b"}},
        {"|a|b", {"a", "b"}},
        {"| a \\| b | c |", {"a | b", "c"}},
        {"| **x** |  |", {"**x**", ""}},
    };
    for (const auto& [row, cells] : rows)
        EXPECT_EQ(NativeSafeNoteText::tableCells(QString::fromUtf8(row)), cells) << row;
    // Cells beyond the limit are not lost but joined into the last one. Forty cells go in and the
    // last holds nine of them, so 31 stand alone and the list has 32 entries.
    const QStringList wide = NativeSafeNoteText::tableCells(QStringLiteral("|") + QStringLiteral(" c |").repeated(40));
    // Stops the test on a wrong size, so last() is never called on an empty list.
    ASSERT_EQ(wide.size(), NativeSafeNoteText::maxTableColumns);
    EXPECT_EQ(wide.last(), QStringLiteral("c | c | c | c | c | c | c | c | c"));
    // A delimiter row needs every cell to be dashes with optional colons at the ends; a single
    // other cell, like "a", disqualifies the row.
    EXPECT_TRUE(
        NativeSafeNoteText::isTableDelimiter({QStringLiteral("---"), QStringLiteral(":-:"), QStringLiteral("--:")}));
    EXPECT_FALSE(NativeSafeNoteText::isTableDelimiter({QStringLiteral("---"), QStringLiteral("a")}));

    // Four source lines start with a pipe, but the delimiter line is consumed as formatting, which
    // leaves three rows. "| Plan |" has one cell and is filled up to the two columns of the
    // header.
    NativeSafeNoteText note(
        QStringLiteral("Intro\n| Item | Owner |\n|---|---:|\n| Budget | **Grace** |\n| Plan |\nAfter"));
    note.settle();
    QTextTable* table = nullptr;
    // Keeps the first table found; qobject_cast gives null for a frame that is not a table, so
    // such frames are passed over.
    for (QTextFrame* frame : note.readerDocument()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    const auto cell = [&](int r, int c) { return table->cellAt(r, c).firstCursorPosition().block(); };
    EXPECT_EQ(cell(0, 0).text(), QStringLiteral("Item"));
    // The first fragment carries the character format of the cell's opening text; the header may
    // be heavier than DemiBold but not lighter.
    EXPECT_GE(cell(0, 0).begin().fragment().charFormat().fontWeight(), int(QFont::DemiBold));
    EXPECT_EQ(cell(1, 1).text(), QStringLiteral("Grace"));
    // The "---:" under Owner makes the second column right-aligned. The mask drops any vertical
    // flags, so only the horizontal part is compared.
    EXPECT_EQ(cell(1, 1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(cell(2, 0).text(), QStringLiteral("Plan"));
    // The short row still has a second cell, and it is empty.
    EXPECT_EQ(cell(2, 1).text(), QString());
    // Neither pipes nor dashes may survive in the plain text, and the lines before and after the
    // rows must stay outside the table.
    const QString shown = note.toPlainText();
    EXPECT_FALSE(shown.contains(u'|')) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("---")));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Intro\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nAfter"))) << shown.toStdString();
}

TEST(NativeSafeNoteText, ALongNoteShowsWhatFits)
{
    QString text;
    // Stops at the first line that takes the text past the budget, so the note is too long by at
    // most one line. Each line ends in brackets that open and never close, which the inline pass
    // has to get through as well.
    while (text.size() <= ReaderBudget::maxMarkdownCharacters)
        text += QStringLiteral("- [ ] a *task* ![pic](https://example.com/p.png) [[[ ![l ![l\n");
    NativeSafeNoteText note(text);
    note.settle();
    // The build reports the cut, and the notice has to be the very last text so that a reader sees
    // it where the note breaks off.
    EXPECT_TRUE(note.lastBuild().cut);
    EXPECT_TRUE(note.toPlainText().endsWith(NativeSafeNoteText::tooLongText()));
    EXPECT_FALSE(note.toPlainText().contains(u"example.com")) << "a picture shows as its alternative text";
}

TEST(SafeNotionURL, OnlySecureLinksToTheProvidersOwnDomains)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://www.notion.so/Page-123", true},
        {"https://notion.so/Page", true},
        {"https://team.notion.site/Page", true},
        {"http://www.notion.so/Page", false},
        {"HTTPS://www.notion.so/Page", false},
        {"https://user:pw@www.notion.so/Page", false},
        {"https://www.notion.so@attacker.example/", false},
        {"https://evilnotion.so/Page", false},
        {"https://notion.so.attacker.example/", false},
        {"not a url", false},
    };
    for (const auto& [text, allowed] : cases)
        EXPECT_EQ(safeNotionURL(QString::fromLatin1(text)).has_value(), allowed) << text;
}

TEST(NotesReaderTexts, FailureMessagesNoticesAndDates)
{
    // Taking std::exception lets the same call cover API errors and unrelated exceptions.
    const auto message = [](const std::exception& error) {
        return readerFailureMessage(error, QStringLiteral("meeting"));
    };
    EXPECT_EQ(message(APIError::httpError(403, {})),
              QStringLiteral("Your account or workspace hasn’t shared this meeting."));
    EXPECT_EQ(message(APIError::httpError(404, {})),
              QStringLiteral("This meeting isn’t available here. You can still ask Quibb in chat."));
    EXPECT_EQ(message(APIError::httpError(409, {})), QStringLiteral("Reconnect to restore access."));
    // The shared fallback: a status without its own wording, an API error that is not an HTTP
    // status and a foreign exception all end here, and the exception's own text is not shown.
    const QString couldnt = QStringLiteral("Couldn’t load meeting. Try again when you’re connected.");
    EXPECT_EQ(message(APIError::httpError(500, {})), couldnt);
    EXPECT_EQ(message(APIError::invalidURL()), couldnt);
    EXPECT_EQ(message(std::runtime_error("timeout")), couldnt);

    // Timestamps are accepted with and without fractional seconds; an unreadable or absent one
    // gives the caller's fallback text.
    EXPECT_EQ(readerDateLabel(QStringLiteral("2025-01-05T09:30:00.123Z"), QStringLiteral("x")),
              QStringLiteral("Jan 5, 2025"));
    EXPECT_EQ(readerDateLabel(QStringLiteral("2025-01-05T09:30:00Z"), QStringLiteral("x")),
              QStringLiteral("Jan 5, 2025"));
    EXPECT_EQ(readerDateLabel(QStringLiteral("yesterday"), QStringLiteral("Date unavailable")),
              QStringLiteral("Date unavailable"));
    EXPECT_EQ(readerDateLabel(std::nullopt, QStringLiteral("Date unavailable")), QStringLiteral("Date unavailable"));

    // Shared by all the notices below. The unavailable one has no button, so the final count of
    // two comes from the two clicks in the loop.
    int managed = 0;
    NativeNotesConnectionNotice unavailable(QStringLiteral("Granola"), QStringLiteral("unavailable"),
                                            [&] { ++managed; });
    EXPECT_EQ(unavailable.empty()->titleView()->text(), QStringLiteral("Granola isn’t available"));
    EXPECT_EQ(unavailable.empty()->messageView()->text(),
              QStringLiteral("Granola isn’t available for this account yet."));
    EXPECT_EQ(unavailable.manageButton(), nullptr);
    for (const char* status : {"connected", ""}) {
        NativeNotesConnectionNotice notice(QStringLiteral("Notion"), QString::fromLatin1(status), [&] { ++managed; });
        EXPECT_EQ(notice.empty()->titleView()->text(), QStringLiteral("Connect Notion"));
        ASSERT_NE(notice.manageButton(), nullptr);
        notice.manageButton()->click();
    }
    EXPECT_EQ(managed, 2);
    // The static lookup gives the wording for the other statuses without building a notice.
    EXPECT_EQ(NativeNotesConnectionNotice::texts(QStringLiteral("Notion"), QStringLiteral("reconnect_required")).title,
              QStringLiteral("Reconnect Notion"));
    EXPECT_EQ(NativeNotesConnectionNotice::texts(QStringLiteral("Notion"), QStringLiteral("permission")).title,
              QStringLiteral("Page access is limited"));
}

TEST(NotesReaderTexts, ConnectionSheetFindsTheProviderExactly)
{
    // The stub page is a label showing the provider of the service it was given, so the text tells
    // which service was found, and the casts of page() to QLabel hold.
    NativeNotesConnectionSheet::setPageBuilder(
        [](const ConnectionService& service, QWidget* parent) { return new QLabel(service.provider, parent); });
    int dismissed = 0;
    NativeNotesConnectionSheet notion(QStringLiteral("notion"), [&] { ++dismissed; });
    ASSERT_NE(notion.page(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(notion.page())->text(), QStringLiteral("notion"));
    static_cast<QAbstractButton*>(notion.doneButton())->click();
    EXPECT_EQ(dismissed, 1);
    // The lookup is case-sensitive: "Notion" finds no service though "notion" does, and without a
    // service there is no page even with a builder set.
    EXPECT_EQ(NativeNotesConnectionSheet(QStringLiteral("Notion"), {}).page(), nullptr);
    EXPECT_EQ(NativeNotesConnectionSheet(QStringLiteral("unknown"), {}).page(), nullptr);
    NativeNotesConnectionSheet::setPageBuilder({});
}

// Over a mini app's page the connection sheet stands under the mini app's one bar: the service's
// name in its middle and "Done" at its trailing end, the sheet itself only the connection page.
TEST(NotesReaderTexts, ConnectionSheetStandsUnderTheMiniAppsOneBar)
{
    NativeNotesConnectionSheet::setPageBuilder(
        [](const ConnectionService& service, QWidget* parent) { return new QLabel(service.provider, parent); });
    MiniAppPageStack stack(new QLabel(QStringLiteral("Meetings")), QStringLiteral("Granola"));
    stack.resize(800, 600);
    stack.show();
    int dismissed = 0;
    // The sheet's own callback only pops the stack; the count is kept by the callback given to
    // presentSheet, so it also proves that popping reports the dismissal.
    auto* sheet = new NativeNotesConnectionSheet(QStringLiteral("granola"), [&] { stack.pop(); });
    stack.presentSheet(sheet, [&] { ++dismissed; });
    // Lets pending layout work finish, since the checks below compare real positions.
    QCoreApplication::processEvents();
    EXPECT_EQ(stack.title(), QStringLiteral("Granola"));
    QWidget* done = sheet->doneButton();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->isVisible());
    EXPECT_FALSE(sheet->isAncestorOf(done)) << "a bar of the sheet's own";
    // Both positions are mapped to the stack so they can be compared. Adding 1 to the sheet's top
    // turns "less than" into "at or above": the button's bottom edge may touch the sheet but not
    // overlap it.
    EXPECT_LT(done->mapTo(&stack, QPoint()).y() + done->height(), sheet->mapTo(&stack, QPoint()).y() + 1);
    EXPECT_GT(done->mapTo(&stack, QPoint()).x(), stack.width() / 2);
    EXPECT_EQ(sheet->page()->geometry(), sheet->rect());
    // One click runs the whole chain: the button calls the sheet's callback, which pops the stack,
    // which drops the sheet and calls the dismissal callback once.
    static_cast<QAbstractButton*>(done)->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(stack.sheet());
    NativeNotesConnectionSheet::setPageBuilder({});
}

} // namespace
