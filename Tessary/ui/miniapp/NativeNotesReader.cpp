/*
 * Shows the notice and the page for a notes connection, and turns note text into a formatted
 * document. The text is split into lines, each line is classified by its first characters, and its
 * inline Markdown goes through cmark into styled runs that a cursor inserts as plain text with
 * formats, so markup in a note isn't interpreted as HTML. Neighbouring table lines are gathered
 * into tables that are built apart. Limits on length, table size, formatting and time bound the
 * work, and a document marked as cut ends with a notice.
 */
#include "Tessary/ui/miniapp/NativeNotesReader.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/base/TextRuns.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/APIError.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QVBoxLayout>

#include "Tessary/ui/miniapp/MiniAppCmark.h"

#include <algorithm>
#include <memory>

namespace tessary {

// The statuses are tried in order: limited permission, unavailable, needs reconnecting. Whatever
// matches none of them, an empty status included, gets the "Connect" texts. The unavailable case
// is the only one that asks for no button.
NativeNotesConnectionNotice::Texts NativeNotesConnectionNotice::texts(const QString& name, const QString& status)
{
    const QString share = QStringLiteral("Choose what to share with your assistant.");
    if (status == u"permission")
        return {QStringLiteral("Page access is limited"),
                QStringLiteral("Ask your workspace owner to share the pages you need."), true};
    if (isUnavailable(status))
        return {name + QStringLiteral(" isn’t available"),
                name + QStringLiteral(" isn’t available for this account yet."), false};
    if (needsReconnect(status))
        return {QStringLiteral("Reconnect ") + name, share, true};
    return {QStringLiteral("Connect ") + name, share, true};
}

NativeNotesConnectionNotice::NativeNotesConnectionNotice(const QString& name, const QString& status,
                                                         std::function<void()> manage, QWidget* parent)
    : QWidget(parent)
{
    const Texts shown = texts(name, status);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setAlignment(Qt::AlignHCenter);
    QFont titleFont = MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
    empty_ = new MiniDesignEmpty(QStringLiteral("link"), shown.title, shown.message, std::nullopt, titleFont, this);
    layout->addWidget(empty_);
    if (shown.button) {
        manage_ = new MiniDesignAction(QStringLiteral("Manage connection"), std::nullopt, MiniDesignActionKind::primary,
                                       false, std::nullopt, std::nullopt, std::move(manage), this);
        layout->addWidget(manage_);
    }
}

namespace {

// Empty until setPageBuilder() runs, which is why the sheet's constructor tests it before calling
// it.
NativeNotesConnectionSheet::PageBuilder& pageBuilder()
{
    static NativeNotesConnectionSheet::PageBuilder builder;
    return builder;
}

} // namespace

void NativeNotesConnectionSheet::setPageBuilder(PageBuilder builder)
{
    pageBuilder() = std::move(builder);
}

std::optional<ConnectionService> NativeNotesConnectionSheet::service(const QString& provider)
{
    for (const ConnectionService& service : ConnectionService::others())
        if (service.provider == provider)
            return service;
    return std::nullopt;
}

NativeNotesConnectionSheet::NativeNotesConnectionSheet(const QString& provider, std::function<void()> dismiss,
                                                       QWidget* parent)
    : MiniAppPage(nullptr, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto found = service(provider);
    // An unknown provider or a missing builder ends construction here, leaving an empty layout
    // with no title, button or page. The builder therefore has to be installed before the first
    // sheet is made.
    if (!found || !pageBuilder())
        return;
    title_ = found->name;
    // The confirming place of the bar the sheet stands under, in the bar's semibold.
    auto* done = new KitTextButton(QStringLiteral("Done"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                   Metrics::barItemHeight, 0, this);
    done->setObjectName(QStringLiteral("notes-connection-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    done->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The button is a child of the sheet but isn't in its layout, so it takes no room in the page
    // and stays unseen until something shows it.
    done->hide();
    connect(done, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss)
            dismiss();
    });
    done_ = done;
    page_ = pageBuilder()(*found, this);
    layout->addWidget(page_, 1);
}

// ---- safe note text ----

NativeSafeNoteText::Line NativeSafeNoteText::classify(const QString& line)
{
    // Hashes and spaces are skipped in any mixture and the level isn't kept: "## Plan" gives the
    // heading "Plan", and "#tag" gives the heading "tag". A line of nothing but hashes becomes an
    // empty heading.
    if (line.startsWith(u'#')) {
        qsizetype i = 0;
        while (i < line.size() && (line[i] == u'#' || line[i] == u' '))
            ++i;
        return {LineKind::heading, line.mid(i)};
    }
    // Tasks have to be tested before bullets: "- [ ] milk" also starts with "- " and would
    // otherwise become a bullet reading "[ ] milk". Markers count only at the very start of a
    // line, so an indented one falls through to body text.
    if (line.startsWith(QStringLiteral("- [ ] ")))
        return {LineKind::taskOpen, line.mid(6)};
    if (line.startsWith(QStringLiteral("- [x] ")) || line.startsWith(QStringLiteral("- [X] ")))
        return {LineKind::taskDone, line.mid(6)};
    if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* ")))
        return {LineKind::bullet, line.mid(2)};
    if (line.startsWith(QStringLiteral("> ")))
        return {LineKind::quote, line.mid(2)};
    // The row keeps its pipes, because tableCells() does the splitting later.
    if (line.startsWith(u'|'))
        return {LineKind::tableRow, line};
    return {LineKind::body, line};
}

namespace {

// Only web links without a user name or password stay links in a note.
bool noteLinkAllowed(const QUrl& url)
{
    // Asked both when a link is read from the note and when one is activated, so the two places
    // apply the same rule.
    return isSafeLink(url);
}

// Put in front of the line so that cmark reads it as one paragraph of inline content: it is no block
// marker, so "1. ", "+ " and indentation stay text.
constexpr QChar inlineOnly(0x2060);

} // namespace

// Flattens the cmark tree into a list of runs. Entering a strong, emphasis or strikethrough node
// sets its flag and leaving it clears the flag, while each piece of text copies the style in force
// at that point. "a **b** c" becomes "a ", a bold "b" and " c".
QList<NativeSafeNoteText::Run> NativeSafeNoteText::inlineRuns(const QString& markdown)
{
    // Pictures show as their alternative text (their text nodes); their addresses go.
    const cmark::Node document = cmark::parse(QString(inlineOnly) + markdown, {"strikethrough"});
    // If parsing gives no tree, the line is shown as it stands, with its Markdown markers visible.
    if (!document)
        return {Run{markdown}};
    const cmark::Library& cm = *cmark::Library::get();

    QList<Run> runs;
    Run style;
    // Holds one entry for each link being walked, and an empty entry for a refused one, so that
    // entering and leaving stay paired. The words of a refused link still appear, just without an
    // address.
    QList<std::optional<QUrl>> links;
    cmark::Iter iter(cm.iter_new(document.get()));
    cmark_event_type event;
    while ((event = cm.iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node* node = cm.iter_get_node(iter.get());
        const cmark_node_type type = cm.node_get_type(node);
        const bool enter = event == CMARK_EVENT_ENTER;
        // Strikethrough comes from a cmark extension whose node type is assigned at run time, so
        // it is recognised by its name rather than by a constant.
        const char* typeName = cm.node_get_type_string(node);
        if (type == CMARK_NODE_STRONG) {
            style.bold = enter;
        } else if (type == CMARK_NODE_EMPH) {
            style.italic = enter;
        } else if (typeName && qstrcmp(typeName, "strikethrough") == 0) {
            style.strike = enter;
        } else if (type == CMARK_NODE_LINK) {
            if (enter) {
                const QUrl url(QString::fromUtf8(cm.node_get_url(node)));
                links.append(noteLinkAllowed(url) ? std::optional<QUrl>(url) : std::nullopt);
            } else if (!links.isEmpty()) {
                links.removeLast();
            }
            style.link = links.isEmpty() ? std::nullopt : links.last();
        } else if (enter
                   && (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE
                       || type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)) {
            Run run = style;
            run.code = type == CMARK_NODE_CODE;
            // Break nodes carry no literal, so the pointer can be null. A break turns into one
            // space, which keeps the words on either side apart.
            const char* literal = cm.node_get_literal(node);
            // Inline HTML is shown as the text it is, never read as markup.
            run.text = type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK
                           ? QStringLiteral(" ")
                           : QString::fromUtf8(literal ? literal : "");
            if (!run.text.isEmpty())
                runs.append(run);
        }
    }
    // Takes the guard character added before parsing off again, so it doesn't end up in the shown
    // text. When the line opens with formatting, as in "**b**", the first run holds nothing but
    // that character, is empty afterwards, and is removed by the next step.
    if (!runs.isEmpty() && runs.first().text.startsWith(inlineOnly))
        runs.first().text.remove(0, 1);
    if (!runs.isEmpty() && runs.first().text.isEmpty())
        runs.removeFirst();
    return runs;
}

NativeSafeNoteText::NativeSafeNoteText(const QString& text, QWidget* parent)
    : MiniAppReaderText(0, 0, 24000, parent), open_(&URLOpener::open)
{
    setObjectName(QStringLiteral("safe-note-text"));
    makeSeeThroughText(this);
    const QFont body = MiniDesignText::font(TextStyle::body);
    setFont(body);
    const QColor secondary = Palette::secondaryText().current();
    // The builder captures copies of the text, font and colour instead of the widget, so it
    // doesn't touch widget state while it runs. The colour is the one current at construction.
    setContent([text, body, secondary](QTextDocument& document, const ReaderDeadline& deadline, ReaderBuild& result) {
        build(document, text, body, secondary, &deadline, result);
    });
    // The address is checked once more at the moment of activation, and an empty opener simply
    // ignores it.
    connect(this, &MiniAppReaderText::linkActivated, this, [this](const QUrl& url) {
        if (noteLinkAllowed(url) && open_)
            open_(url);
    });
}

// Splits a row at its unescaped pipes after dropping the outer ones, and trims each cell. "| a |
// b\|c |" gives the two cells "a" and "b|c".
QStringList NativeSafeNoteText::tableCells(QStringView row)
{
    QStringView inner = row.trimmed();
    if (inner.startsWith(u'|'))
        inner = inner.mid(1);
    // A closing "\|" is text of the last cell, so it must not be taken for the row's outer pipe.
    if (inner.endsWith(u'|') && !inner.endsWith(QStringLiteral("\\|")))
        inner.chop(1);
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size() && inner[i + 1] == u'|') {
            cell += u'|';
            ++i;
        } else if (inner[i] == u'|') {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += inner[i];
        }
    }
    // The last cell has no pipe after it and is added here, so even a row that is a single "|"
    // yields one empty cell and the list is never empty.
    cells << cell.trimmed();
    // If the limit were 3, the cells a, b, c, d, e would become "a", "b" and "c | d | e": the
    // first two stay, and the rest are joined into the third.
    if (cells.size() > maxTableColumns) {
        // The cells past the last column stay in it, as written.
        const QStringList rest = cells.mid(maxTableColumns - 1);
        cells = cells.mid(0, maxTableColumns - 1);
        cells << rest.join(QStringLiteral(" | "));
    }
    return cells;
}

bool NativeSafeNoteText::isTableDelimiter(const QStringList& cells)
{
    // A cell needs at least one dash, with an optional colon at either end: "-", ":--" and ":-:"
    // match, while an empty cell fails and makes the whole row ordinary content. The expression is
    // static so that it is built only once.
    static const QRegularExpression dashes(QStringLiteral("^:?-+:?$"));
    for (const QString& cell : cells)
        if (!dashes.match(cell).hasMatch())
            return false;
    return !cells.isEmpty();
}

namespace {

// A line's inline Markdown through the safe path, in `base`'s style.
void insertInline(QTextCursor& cursor, const QString& markdown, const QTextCharFormat& base, ReaderBuild& result)
{
    int formatted = 0;
    for (const NativeSafeNoteText::Run& run : NativeSafeNoteText::inlineRuns(markdown)) {
        // Each run starts again from the line's base format, so a link or bold text doesn't carry
        // over into the run after it.
        QTextCharFormat format = base;
        // The layout pays the square of a line's format changes: past a few hundred, the rest is plain.
        if (++formatted > NativeSafeNoteText::maxRunsPerLine) {
            // The text beyond the limit still goes in, but without its styles and links, and the
            // mark brings up the notice at the end of the document.
            result.cut = true;
            cursor.insertText(TextRuns::broken(run.text), format);
            continue;
        }
        // Weight is touched for bold runs only, so a header cell's heavier base weight survives in
        // its other runs.
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        format.setFontItalic(run.italic);
        format.setFontStrikeOut(run.strike);
        if (run.code)
            format.setFontFamilies({QStringLiteral("monospace")});
        if (run.link) {
            format.setAnchor(true);
            format.setAnchorHref(run.link->toString(QUrl::FullyEncoded));
            format.setFontUnderline(true);
        }
        cursor.insertText(TextRuns::broken(run.text), format);
    }
}

// Consecutive table rows as one table: a delimiter row under the first makes that one the header
// and sets each column's alignment; cells keep to one line, so a wide table scrolls sideways.
void insertTable(QTextCursor& cursor, const QList<QStringView>& rows, const QTextCharFormat& base,
                 const QColor& secondary, const ReaderDeadline* deadline, ReaderBuild& result)
{
    QList<QStringList> cells;
    cells.reserve(rows.size());
    for (const QStringView row : rows)
        cells << NativeSafeNoteText::tableCells(row);
    // "| a | b |" over "|:-|-:|" makes a header with a left-aligned and a right-aligned column. A
    // delimiter row counts in second place only; anywhere else it is shown like other rows.
    const bool header = cells.size() > 1 && NativeSafeNoteText::isTableDelimiter(cells[1]);
    QList<Qt::Alignment> align;
    if (header) {
        for (const QString& dashes : cells[1])
            align << (dashes.startsWith(u':') && dashes.endsWith(u':') ? Qt::AlignHCenter
                      : dashes.endsWith(u':')                          ? Qt::AlignRight
                                                                       : Qt::AlignLeft);
        // Once the alignments are read the delimiter row has no content to show. It goes before
        // the columns are counted, so a long one can't add empty columns.
        cells.removeAt(1);
    }
    // The widest row sets the number of columns; shorter rows leave their remaining cells empty.
    qsizetype columns = 1;
    for (const QStringList& row : cells)
        columns = std::max(columns, row.size());

    QTextTableFormat format;
    format.setCellPadding(6);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderCollapse(true);
    QColor rule = secondary;
    rule.setAlphaF(0.35);
    format.setBorderBrush(rule);
    format.setBottomMargin(8);
    format.setHeaderRowCount(header ? 1 : 0);
    // Filled apart and put in whole: a document being laid out lays a table out again at every change
    // in it.
    QTextDocument scratch;
    scratch.setDefaultFont(base.font());
    QTextCursor start(&scratch);
    QTextTable* table = start.insertTable(int(cells.size()), int(columns), format);
    for (qsizetype r = 0; r < cells.size(); ++r) {
        // The deadline is asked about once in 64 rows, at rows 63, 127 and so on, and not at all
        // when none is given. The table already has its full size by then, so rows left unfilled
        // stay as empty cells.
        if ((r & 63) == 63 && deadline && deadline->passed()) {
            result.cut = true;
            break;
        }
        QTextCharFormat style = base;
        if (header && r == 0)
            style.setFontWeight(QFont::DemiBold);
        for (qsizetype c = 0; c < cells[r].size(); ++c) {
            QTextCursor cell = table->cellAt(int(r), int(c)).firstCursorPosition();
            QTextBlockFormat block;
            block.setNonBreakableLines(true);
            // The alignment list is empty without a header and can be shorter than a row, so
            // columns beyond it go to the left.
            block.setAlignment(c < align.size() ? align[c] : Qt::AlignLeft);
            cell.setBlockFormat(block);
            insertInline(cell, cells[r][c], style, result);
        }
    }
    cursor.insertFragment(QTextDocumentFragment(&scratch));
}

} // namespace

void NativeSafeNoteText::build(QTextDocument& document, const QString& text, const QFont& body, const QColor& secondary,
                               const ReaderDeadline* deadline, ReaderBuild& result)
{
    document.setDefaultFont(body);
    const QStringView source = QStringView(text).left(ReaderBudget::maxMarkdownCharacters);
    result.cut = source.size() < text.size();
    QTextCursor cursor(&document);
    // The pieces are views into the caller's text, which has to stay alive and unchanged until the
    // build is done.
    const QList<QStringView> lines = source.split(u'\n');
    // The cursor stands in an empty block of its own: the document's first, or the one after a table.
    bool fresh = true;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Asked at most once in 256 lines; insertTable() does its own asking for long tables.
        if ((index & 255) == 255 && deadline && deadline->passed()) {
            result.cut = true;
            break;
        }
        const Line line = classify(lines[index].toString());
        QTextBlockFormat block;
        block.setBottomMargin(8);
        QTextCharFormat base;
        base.setFont(body);
        if (line.kind == LineKind::tableRow) {
            // A long run of rows is shown as tables of a bounded size, one after the other.
            qsizetype end = index + 1;
            while (end < lines.size() && end - index < maxTableRows
                   && classify(lines[end].toString()).kind == LineKind::tableRow)
                ++end;
            insertTable(cursor, lines.mid(index, end - index), base, secondary, deadline, result);
            fresh = true;
            // Rows at 10 to 14 give an end of 15; index becomes 14, and the loop's own step moves
            // on to 15.
            index = end - 1;
            if (result.cut)
                break;
            continue;
        }
        QString lead;
        switch (line.kind) {
        case LineKind::heading:
            block.setTopMargin(8);
            // With a 12-point body a heading comes to 15 points. All headings get the same size,
            // since classify() keeps no level.
            base.setFontPointSize(body.pointSizeF() * 1.25);
            base.setFontWeight(QFont::DemiBold);
            break;
        case LineKind::taskOpen: lead = QStringLiteral("☐ "); break;
        case LineKind::taskDone: lead = QStringLiteral("☑ "); break;
        case LineKind::bullet: lead = QStringLiteral("•  "); break;
        case LineKind::quote:
            block.setLeftMargin(15);
            base.setForeground(secondary);
            break;
        case LineKind::tableRow:
        case LineKind::body: break;
        }
        // An empty block that is already there takes the line's format. Inserting another one
        // instead would leave a blank line at the top of the document or after a table.
        if (fresh)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        fresh = false;
        if (!lead.isEmpty()) {
            // The marker's colour is set on a copy, so the line's own text keeps the base colour.
            QTextCharFormat marker = base;
            marker.setForeground(secondary);
            cursor.insertText(lead, marker);
        }
        // Headings are shown as written; the rest through the safe inline path.
        if (line.kind == LineKind::heading)
            cursor.insertText(TextRuns::broken(line.text), base);
        else
            insertInline(cursor, line.text, base, result);
    }
    if (result.cut) {
        QTextCharFormat notice;
        notice.setFont(body);
        notice.setForeground(secondary);
        // The notice gets a block of its own unless the cursor already stands in an empty one.
        if (!fresh)
            cursor.insertBlock();
        cursor.insertText(tooLongText(), notice);
    }
}

} // namespace tessary
