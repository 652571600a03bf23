/*
 * Parses Markdown with cmark and writes it out in one of two forms: CommonMark without raw HTML,
 * or HTML within a budget. sanitize edits the parsed tree and lets cmark print it; render leaves
 * the tree as it is and walks it once, turning enter and exit events into tags. Both pass over raw
 * HTML nodes, so these reach neither output. In render, the counters, the stack of written tags
 * and the picture state are shared by the node cases, so a start tag left out on entering must
 * have its end tag left out on leaving.
 */
#include "Tessary/ui/miniapp/MiniAppMarkdown.h"

#include "Tessary/ui/miniapp/MiniAppCmark.h"
#include "TessaryCore/base/TextRuns.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tessary::MiniAppMarkdown {

namespace {

// What the readers read of GitHub's Markdown beyond CommonMark.
const std::initializer_list<const char*> gitHubExtensions{"table", "strikethrough", "autolink", "tagfilter",
                                                          "tasklist"};

// Changes only the node's text and leaves the tree's shape alone, so the walk in removeRawHTML can
// go on from the same node.
void breakRuns(cmark_node* text, int maxRun)
{
    const cmark::Library& cm = *cmark::Library::get();
    const char* literal = cm.node_get_literal(text);
    // Each UTF-16 unit takes at least one byte in UTF-8, so a text of fewer than maxRun bytes
    // cannot hold a run that long. With maxRun 80, a 79-byte text returns here without being
    // converted.
    if (!literal || std::strlen(literal) < size_t(maxRun))
        return;
    const QString original = QString::fromUtf8(literal);
    const QString broken = TextRuns::broken(original, maxRun);
    // Breaking only adds characters, so an equal size means that nothing changed and the node can
    // keep its text.
    if (broken.size() != original.size())
        cm.node_set_literal(text, broken.toUtf8().constData());
}

void removeRawHTML(cmark_node* document, int maxRun)
{
    const cmark::Library& cm = *cmark::Library::get();
    // HTML nodes are leaves: gather them first, then cut them out, so the walk never sees a freed node.
    std::vector<cmark_node*> html;
    {
        cmark::Iter iter(cm.iter_new(document));
        cmark_event_type event;
        while ((event = cm.iter_next(iter.get())) != CMARK_EVENT_DONE) {
            cmark_node* node = cm.iter_get_node(iter.get());
            const cmark_node_type type = cm.node_get_type(node);
            if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE))
                html.push_back(node);
            else if (maxRun > 0 && type == CMARK_NODE_TEXT)
                breakRuns(node, maxRun);
        }
    }
    // The iterator went out of scope with the block above, so no pending step can point to a node
    // freed here.
    for (cmark_node* node : html) {
        cm.node_unlink(node);
        cm.node_free(node);
    }
}

} // namespace

std::optional<QString> sanitize(const QString& text, int maxRun)
{
    const cmark::Node document = cmark::parse(text, gitHubExtensions);
    if (!document)
        return std::nullopt;
    const cmark::Library& cm = *cmark::Library::get();
    removeRawHTML(document.get(), maxRun);
    // Width 0 turns off cmark's line wrapping, so the output gets no line breaks just to fit a
    // width.
    char* rendered = cm.render_commonmark(document.get(), CMARK_OPT_DEFAULT, 0);
    if (!rendered)
        return std::nullopt;
    QString result = QString::fromUtf8(rendered);
    // The buffer came from cmark's allocator and must go back to it; the QString above already
    // holds its own copy.
    cm.get_default_mem_allocator()->free(rendered);
    return result;
}

namespace {

QString literal(cmark_node* node)
{
    const cmark::Library& cm = *cmark::Library::get();
    const char* text = cm.node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

// Extension node types get their numbers only when the extension is registered, so they cannot be
// switch cases and are told apart by name.
bool isType(cmark_node* node, const char* name)
{
    const cmark::Library& cm = *cmark::Library::get();
    const char* type = cm.node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Passes 0 where body text passes budget.maxRun, because a zero-width space put into an address
// would change it. The run count is local, so an attribute never affects the run of the text
// around it.
QString attribute(QStringView text)
{
    QString out;
    int run = 0;
    TextRuns::append(out, text, run, true, 0);
    return out;
}

} // namespace

std::optional<Rendered> render(const QString& text, const std::optional<QUrl>& base, const Budget& budget,
                               const std::function<bool()>& stop, const std::function<bool(const QUrl&)>& allowsLink,
                               const std::function<bool(const QUrl&)>& allowsImage)
{
    const cmark::Node document = cmark::parse(text, gitHubExtensions);
    if (!document)
        return std::nullopt;
    const cmark::Library& cm = *cmark::Library::get();

    Rendered out;
    QString& html = out.html;
    // Carried from one text node to the next, so a long word that the parser split over several
    // nodes still counts as one run. Start tags written through open, and line breaks, set it back
    // to 0.
    int run = 0;
    int nesting = 0;
    int elements = 0;
    int cells = 0;
    int column = 0;
    bool headerRow = false;
    qsizetype characters = 0;
    // Per open list, quote or link: whether its tags were written.
    std::vector<bool> written;
    // While inside a picture: its alternative text, and whether it is shown.
    std::optional<QString> alt;
    bool altShown = false;
    int pictureDepth = 0;
    // With a base path of /docs/readme.md, the address img/a.png becomes /docs/img/a.png. The link
    // and picture rules are asked about this resolved form, not about the address as typed.
    const auto resolved = [&](const char* address) {
        const QUrl named(QString::fromUtf8(address ? address : ""));
        return base ? base->resolved(named) : named;
    };
    // What goes through here counts towards maxElements. End tags, line breaks and the tags of
    // code spans are added to html directly and do not count.
    const auto open = [&](QStringView tag) {
        ++elements;
        html += tag;
        run = 0;
    };
    // An element that has nothing but its content: its start on entering, its end on leaving.
    const auto around = [&](bool enter, QLatin1StringView name) {
        if (enter)
            open(QStringLiteral("<%1>").arg(name));
        else
            html += QStringLiteral("</%1>").arg(name);
    };
    // The same for an inline one, which a block holds only so many of.
    int inlineInBlock = 0;
    // Pushes an entry even when the tag is left out, so that leaving the node pops its own entry
    // and not its parent's. With the default limit of 500, the 501st inline element of a block
    // finds the count at 500 and loses its tags, but its text still arrives through its child
    // nodes.
    const auto inlineAround = [&](bool enter, QLatin1StringView name) {
        if (enter) {
            const bool shown = inlineInBlock < budget.maxInlinePerBlock;
            written.push_back(shown);
            if (!shown) {
                out.cut = true;
                return;
            }
            ++inlineInBlock;
            open(QStringLiteral("<%1>").arg(name));
            return;
        }
        const bool shown = !written.empty() && written.back();
        if (!written.empty())
            written.pop_back();
        if (shown)
            html += QStringLiteral("</%1>").arg(name);
    };

    cmark::Iter iter(cm.iter_new(document.get()));
    cmark_event_type event;
    int steps = 0;
    while ((event = cm.iter_next(iter.get())) != CMARK_EVENT_DONE) {
        // The mask is zero at every 1024th event, so the clock is not read for each node, and a
        // body with fewer events never asks stop at all.
        if ((++steps & 1023) == 0 && stop && stop()) {
            out.cut = true;
            break;
        }
        // Tested before each event, so the limits are soft: the node that crosses one is still
        // written whole, and the walk ends at the next event.
        if (elements > budget.maxElements || characters > budget.maxTextCharacters) {
            out.cut = true;
            break;
        }
        cmark_node* node = cm.iter_get_node(iter.get());
        const cmark_node_type type = cm.node_get_type(node);
        const bool enter = event == CMARK_EVENT_ENTER;

        // Inside a picture only its text counts, as its alternative text.
        if (alt && !(type == CMARK_NODE_IMAGE && !enter && pictureDepth == 1)) {
            // For a picture inside another's text the depth goes 1, 2, 1. Only an exit met at
            // depth 1 gets past the test above, so the inner picture is never written and the
            // outer one is written once.
            if (type == CMARK_NODE_IMAGE)
                pictureDepth += enter ? 1 : -1;
            else if (enter && (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE))
                *alt += literal(node);
            continue;
        }

        switch (type) {
        case CMARK_NODE_DOCUMENT: break;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE: break; // raw HTML is never shown, nor read
        case CMARK_NODE_BLOCK_QUOTE:
        case CMARK_NODE_LIST:
            if (enter) {
                // The depth is counted even for a level that is left out, because its exit lowers
                // it again. With maxNesting 12, the 12th level finds 11 and is written; the 13th
                // finds 12 and is not, though its content still comes up.
                const bool shown = nesting < budget.maxNesting;
                ++nesting;
                written.push_back(shown);
                if (!shown) {
                    out.cut = true;
                    break;
                }
                if (type == CMARK_NODE_BLOCK_QUOTE)
                    open(u"<blockquote>");
                else if (cm.node_get_list_type(node) == CMARK_ORDERED_LIST)
                    open(QStringLiteral("<ol start=\"%1\">").arg(cm.node_get_list_start(node)));
                else
                    open(u"<ul>");
            } else {
                --nesting;
                // Events nest strictly and every kind that pushes also pops, so the top entry
                // belongs to the node being left. Quotes, lists, links and emphasis can therefore
                // share one stack.
                const bool shown = !written.empty() && written.back();
                if (!written.empty())
                    written.pop_back();
                if (shown)
                    html += type == CMARK_NODE_BLOCK_QUOTE                      ? QLatin1StringView("</blockquote>")
                            : cm.node_get_list_type(node) == CMARK_ORDERED_LIST ? QLatin1StringView("</ol>")
                                                                                : QLatin1StringView("</ul>");
                run = 0;
            }
            break;
        case CMARK_NODE_ITEM:
            // Holds exactly when the list around this item was left out for its depth. An item tag
            // would then belong to no list of its own, so the item ends in a line break instead.
            if (nesting > budget.maxNesting) {
                if (!enter)
                    html += QLatin1StringView("<br>");
                break;
            }
            if (enter) {
                // A task item has the node type of a plain item and differs only in its type name,
                // so it is looked for inside this case.
                if (isType(node, "tasklist"))
                    open(cm.gfm_extensions_get_tasklist_item_checked(node) ? u"<li class=\"checked\">"
                                                                           : u"<li class=\"unchecked\">");
                else
                    open(u"<li>");
            } else {
                html += QLatin1StringView("</li>");
            }
            break;
        case CMARK_NODE_PARAGRAPH: {
            inlineInBlock = 0;
            // The paragraphs of a tight list's items are the items' lines.
            cmark_node* parent = cm.node_parent(node);
            cmark_node* list = parent && cm.node_get_type(parent) == CMARK_NODE_ITEM ? cm.node_parent(parent) : nullptr;
            const bool tight = list && cm.node_get_list_tight(list);
            if (tight) {
                // The break is written only when something follows in the same item: a line with a
                // nested list below it gets one, while a lone line does not and leaves no empty
                // line at the item's end.
                if (!enter && cm.node_next(node))
                    html += QLatin1StringView("<br>");
                break;
            }
            around(enter, QLatin1StringView("p"));
            break;
        }
        case CMARK_NODE_HEADING: {
            inlineInBlock = 0;
            // Keeps the number put into the tag name within the six heading levels that HTML has.
            const int level = std::clamp(cm.node_get_heading_level(node), 1, 6);
            if (enter) {
                // The reader's own heading look: level 1 and 2 stand further apart, semibold.
                const QString style =
                    level == 1
                        ? QStringLiteral(" style=\"margin-top:20px;margin-bottom:8px;font-size:1.5em;font-weight:600\"")
                    : level == 2
                        ? QStringLiteral(" style=\"margin-top:16px;margin-bottom:8px;font-size:1.2em;font-weight:600\"")
                        : QString();
                open(QStringLiteral("<h%1%2>").arg(level).arg(style));
            } else {
                html += QStringLiteral("</h%1>").arg(level);
            }
            break;
        }
        // Code blocks, like rules, texts, breaks and code spans, are leaves: cmark reports them
        // once, on entering, so these cases write start and end together and do not look at enter.
        case CMARK_NODE_CODE_BLOCK: {
            open(u"<pre style=\"white-space:pre-wrap\">");
            const QString code = literal(node);
            characters += code.size();
            TextRuns::append(html, code, run, true, budget.maxRun);
            html += QLatin1StringView("</pre>");
            break;
        }
        case CMARK_NODE_THEMATIC_BREAK: open(u"<hr>"); break;
        case CMARK_NODE_TEXT: {
            const QString value = literal(node);
            characters += value.size();
            // Literal text may hold angle brackets or ampersands, so it goes through append and is
            // never added to html directly.
            TextRuns::append(html, value, run, true, budget.maxRun);
            break;
        }
        case CMARK_NODE_SOFTBREAK:
            html += u' ';
            run = 0;
            break;
        case CMARK_NODE_LINEBREAK:
            html += QLatin1StringView("<br>");
            run = 0;
            break;
        case CMARK_NODE_CODE: {
            const QString value = literal(node);
            characters += value.size();
            // Code spans share the block's inline limit with links and emphasis. Past it the text
            // is still written, only without its tags.
            const bool shown = inlineInBlock < budget.maxInlinePerBlock;
            inlineInBlock += shown ? 1 : 0;
            out.cut = out.cut || !shown;
            html += shown ? QLatin1StringView("<code>") : QLatin1StringView();
            TextRuns::append(html, value, run, true, budget.maxRun);
            html += shown ? QLatin1StringView("</code>") : QLatin1StringView();
            break;
        }
        case CMARK_NODE_EMPH: inlineAround(enter, QLatin1StringView("em")); break;
        case CMARK_NODE_STRONG: inlineAround(enter, QLatin1StringView("strong")); break;
        case CMARK_NODE_LINK:
            if (enter) {
                const QUrl url = resolved(cm.node_get_url(node));
                const bool shown = allowsLink(url) && inlineInBlock < budget.maxInlinePerBlock;
                // Only a link dropped for the limit marks the result as cut. One that the rule
                // refuses just loses its tags and keeps its words.
                out.cut = out.cut || (allowsLink(url) && !shown);
                written.push_back(shown);
                inlineInBlock += shown ? 1 : 0;
                if (shown)
                    open(QStringLiteral("<a href=\"%1\">").arg(attribute(url.toString(QUrl::FullyEncoded))));
            } else {
                const bool shown = !written.empty() && written.back();
                if (!written.empty())
                    written.pop_back();
                if (shown)
                    html += QLatin1StringView("</a>");
            }
            break;
        case CMARK_NODE_IMAGE: {
            if (enter) {
                // An empty but present string is what switches the walk into gathering alternative
                // text; alt.reset() on leaving switches it back.
                alt = QString();
                pictureDepth = 1;
                const QUrl url = resolved(cm.node_get_url(node));
                altShown = allowsImage(url) && out.pictures.size() < budget.maxPictures;
                // A refused picture is counted apart and does not mark the result as cut; an
                // allowed one past maxPictures does.
                if (!allowsImage(url))
                    ++out.refusedPictures;
                else if (!altShown)
                    out.cut = true;
                if (altShown)
                    out.pictures.append(QUrl(url.toString(QUrl::FullyEncoded)));
                break;
            }
            // The address was appended on entering. Pictures inside this one are skipped, so the
            // last entry is still its own, and the tag names the same address that will be
            // fetched.
            if (altShown)
                open(QStringLiteral("<img src=\"%1\" alt=\"%2\">")
                         .arg(attribute(out.pictures.last().toString(QUrl::FullyEncoded)), attribute(alt->left(256))));
            alt.reset();
            pictureDepth = 0;
            break;
        }
        default:
            if (isType(node, "strikethrough")) {
                inlineAround(enter, QLatin1StringView("s"));
            } else if (isType(node, "table")) {
                if (enter) {
                    open(u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\">");
                } else {
                    html += QLatin1StringView("</table>");
                }
            } else if (isType(node, "table_header") || isType(node, "table_row")) {
                if (enter) {
                    // A row costs the layout as a cell does.
                    if (++cells > budget.maxCells) {
                        out.cut = true;
                        // Moves the walk to the row's own exit, so neither its cells nor its end
                        // come up and no end tag appears without its start. With the default
                        // 10000, a table of three columns costs 4 a row and fits 2500 rows.
                        cm.iter_reset(iter.get(), node, CMARK_EVENT_EXIT);
                        break;
                    }
                    // Kept until the next row begins, so both the start and the end tag of each
                    // cell follow the kind of row it is in.
                    headerRow = isType(node, "table_header");
                    column = 0;
                    open(u"<tr>");
                } else {
                    html += QLatin1StringView("</tr>");
                }
            } else if (isType(node, "table_cell")) {
                if (enter) {
                    // A row's 65th cell raises column to 65, over the default 64, and is skipped
                    // with its content. The row goes on, and its end tag is still written.
                    if (++cells > budget.maxCells || ++column > budget.maxColumns) {
                        out.cut = true;
                        cm.iter_reset(iter.get(), node, CMARK_EVENT_EXIT);
                        break;
                    }
                    inlineInBlock = 0;
                    open(headerRow ? u"<th>" : u"<td>");
                } else {
                    html += headerRow ? QLatin1StringView("</th>") : QLatin1StringView("</td>");
                }
            }
            break;
        }
    }
    return out;
}

} // namespace tessary::MiniAppMarkdown
