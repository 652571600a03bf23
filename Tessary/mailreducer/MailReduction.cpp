#include "Tessary/mailreducer/ReducedMail.h"

#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/base/TextRuns.h"

#include <QUrl>

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace tessary::MailReduction {

namespace {

// What becomes of an element.
enum class Fate {
    keep, // written with its allowed attributes
    unwrap, // left out, its content kept
    drop, // left out with everything in it
};

Fate fateOf(const GumboNode& node)
{
    const GumboElement& element = node.v.element;
    // Drawings and formulas are other languages, not mail text.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return Fate::drop;
    switch (element.tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DEL:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_I:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INS:
    case GUMBO_TAG_KBD:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_Q:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SAMP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_VAR: return Fate::keep;
    // Nothing a mail reader shows: scripts, style sheets and links to them, the head, forms and
    // their controls, frames, plug-ins, media, and text that only hides what follows.
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_MAP:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_DATALIST:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_MENUITEM:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_IMAGE: return Fate::drop;
    default: return Fate::unwrap;
    }
}

bool isTablePart(GumboTag tag)
{
    return tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_TR
           || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH;
}

bool isBlock(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT: return true;
    default: return false;
    }
}

std::optional<int> number(const char* value, int low, int high)
{
    bool ok = false;
    const int n = QByteArrayView(value).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(n, low, high);
}

// A length as HTML writes it: pixels, or a percentage.
std::optional<QString> length(const char* value, int maxPixels)
{
    const QByteArray text = QByteArray(value).trimmed();
    if (text.endsWith('%')) {
        bool ok = false;
        const double percent = text.chopped(1).toDouble(&ok);
        if (!ok || percent < 0)
            return std::nullopt;
        return QString::number(std::min(percent, 100.0)) + u'%';
    }
    if (const auto pixels = number(text.constData(), 0, maxPixels))
        return QString::number(*pixels);
    return std::nullopt;
}

// A colour: a name or a # form, nothing that could carry more.
std::optional<QString> colour(QByteArrayView value)
{
    const QByteArrayView text = value.trimmed();
    if (text.isEmpty() || text.size() > 32)
        return std::nullopt;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '#'))
            return std::nullopt;
    return QString::fromLatin1(text);
}

// What a style attribute may set: how text looks and lines up, never where anything comes from
// or how large a box is.
QString filteredStyle(const char* style, qsizetype maxCharacters)
{
    static const char* const allowed[] = {"color",           "background-color", "font-weight",    "font-style",
                                          "text-decoration", "text-align",       "vertical-align", "font-size"};
    const QByteArray text = QByteArray(style).left(maxCharacters);
    QString out;
    for (const QByteArray& declaration : text.split(';')) {
        const qsizetype colon = declaration.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = declaration.left(colon).trimmed().toLower();
        const QByteArray value = declaration.mid(colon + 1).trimmed();
        if (value.isEmpty() || value.size() > 48)
            continue;
        if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* a) { return name == a; }))
            continue;
        // Plain values only: words, numbers, units, colours; no functions, escapes or rules.
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '#' || c == '.' || c == '%' || c == '-'
                   || c == ' ' || c == ',';
        });
        if (!plain)
            continue;
        if (name == "font-size") {
            // A size the reader can lay out: up to about three times the body's.
            const QByteArray number = value.left(
                value.size() - (value.endsWith("px") || value.endsWith("pt") || value.endsWith("em") ? 2 : 0));
            bool ok = false;
            const double size = number.toDouble(&ok);
            if (ok
                && ((value.endsWith("em") && size > 3)
                    || ((value.endsWith("px") || value.endsWith("pt")) && size > 48)))
                continue;
        }
        if (!out.isEmpty())
            out += u';';
        out += QString::fromLatin1(name) + u':' + QString::fromLatin1(value);
    }
    return out;
}

std::optional<QByteArray> dataPicture(const char* src)
{
    const QByteArrayView text(src);
    if (!text.startsWith("data:") && !text.startsWith("DATA:") && !text.startsWith("Data:"))
        return std::nullopt;
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray meta = text.sliced(5, comma - 5).toByteArray().toLower();
    static const char* const types[] = {"image/png", "image/jpeg", "image/jpg", "image/gif", "image/webp", "image/bmp"};
    if (std::none_of(std::begin(types), std::end(types), [&](const char* t) { return meta.startsWith(t); })
        || !meta.endsWith(";base64"))
        return std::nullopt;
    QByteArray payload = text.sliced(comma + 1).toByteArray();
    payload.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return std::move(decoded.decoded);
}

class Reducer {
public:
    explicit Reducer(const MailReductionBudget& budget) : budget_(budget) { }

    ReducedMail run(const GumboNode* root)
    {
        // The tree can be deeper than any call stack: it is walked with a stack of its own.
        std::vector<Step> stack{{root}};
        while (!stack.empty() && !full_) {
            Step step = std::move(stack.back());
            stack.pop_back();
            if (step.closing) {
                close(step);
                continue;
            }
            const GumboNode* node = step.node;
            switch (node->type) {
            case GUMBO_NODE_DOCUMENT: pushChildren(stack, node->v.document.children); break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                text(QString::fromUtf8(node->v.text.text), node->type == GUMBO_NODE_WHITESPACE);
                break;
            case GUMBO_NODE_COMMENT:
            case GUMBO_NODE_TEMPLATE: break;
            case GUMBO_NODE_ELEMENT: element(*node, stack); break;
            }
        }
        // Past the text limit: whatever is still open is closed, innermost first.
        for (; !stack.empty(); stack.pop_back())
            if (stack.back().closing)
                out_.html += stack.back().endTag;
        return std::move(out_);
    }

private:
    struct Step {
        const GumboNode* node = nullptr;
        bool closing = false;
        QString endTag; // what closing writes
        bool keptTable = false; // closing ends a table that was kept
        bool unwrappedTable = false; // closing ends a table shown as lines of text
        bool lineAfter = false; // closing ends a line of text
        bool block = false; // closing ends a block: a new one counts its inline elements afresh
    };

    void close(const Step& step)
    {
        if (!step.endTag.isEmpty()) {
            out_.html += step.endTag;
            --depth_;
        }
        tables_ -= step.keptTable ? 1 : 0;
        unwrappedTables_ -= step.unwrappedTable ? 1 : 0;
        if (step.lineAfter)
            lineBreak();
        if (!step.endTag.isEmpty() || step.lineAfter)
            run_ = 0;
        if (step.block)
            inlineInBlock_ = 0;
    }

    void element(const GumboNode& node, std::vector<Step>& stack)
    {
        const GumboElement& element = node.v.element;
        Fate fate = fateOf(node);
        if (fate == Fate::drop)
            return;
        const bool tablePart = isTablePart(element.tag);
        if (tablePart && unwrappedTables_ == 0 && tables_ > 0 && cellsFull_) {
            out_.cut = true;
            return; // the rest of a table past the cell limit
        }
        if (fate == Fate::keep) {
            if (tablePart) {
                // A kept table keeps its rows and cells, which the cell limit bounds; inside a
                // table shown as text they are text too.
                if (unwrappedTables_ > 0 || tables_ == 0)
                    fate = Fate::unwrap;
            } else if (depth_ >= budget_.maxDepth || elements_ >= budget_.maxElements
                       || (element.tag == GUMBO_TAG_TABLE && tables_ >= budget_.maxTableDepth)
                       || (!isBlock(element.tag) && inlineInBlock_ >= budget_.maxInlinePerBlock)) {
                fate = Fate::unwrap;
                out_.cut = true;
            }
        }
        Step closing{&node, true};
        // A line break ends no block: what follows it is laid out with what came before.
        closing.block = isBlock(element.tag) && element.tag != GUMBO_TAG_BR;
        if (closing.block)
            inlineInBlock_ = 0;
        if (fate == Fate::keep) {
            if (!open(element, closing))
                return;
            if (!isBlock(element.tag))
                ++inlineInBlock_;
        } else if (element.tag == GUMBO_TAG_TABLE) {
            // A table too deep: its rows become lines of text.
            ++unwrappedTables_;
            closing.unwrappedTable = true;
            closing.lineAfter = true;
        } else if (element.tag == GUMBO_TAG_TR) {
            closing.lineAfter = true;
        } else if (element.tag == GUMBO_TAG_TD || element.tag == GUMBO_TAG_TH) {
            text(QStringLiteral(" "), true);
        } else if (element.tag == GUMBO_TAG_P || element.tag == GUMBO_TAG_DIV || element.tag == GUMBO_TAG_BR
                   || element.tag == GUMBO_TAG_LI) {
            closing.lineAfter = true;
        }
        stack.push_back(std::move(closing));
        pushChildren(stack, element.children);
    }

    static void pushChildren(std::vector<Step>& stack, const GumboVector& children)
    {
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back({static_cast<const GumboNode*>(children.data[i - 1])});
    }

    // Ends a line of text in place of a block left out; a line already ended stays one line, so
    // thousands of empty blocks cost no more than one.
    void lineBreak()
    {
        if (!full_ && !lineEnded_)
            out_.html += QLatin1StringView("<br>");
        lineEnded_ = true;
    }

    void text(const QString& value, bool whitespace)
    {
        if (full_)
            return;
        // Past the text budget, what fits is kept and the walk ends.
        QStringView kept(value);
        if (textCharacters_ + kept.size() > budget_.maxTextCharacters) {
            kept = kept.left(budget_.maxTextCharacters - textCharacters_);
            if (!kept.isEmpty() && kept.back().isHighSurrogate())
                kept.chop(1);
            full_ = true;
            out_.cut = true;
        }
        textCharacters_ += kept.size();
        if (!whitespace)
            lineEnded_ = false;
        // Long words get places to break at, so the layout wraps them.
        TextRuns::append(out_.html, kept, run_, true, whitespace ? 0 : budget_.maxRun);
    }

    void attribute(QString& tag, const char* name, const QString& value)
    {
        tag += u' ';
        tag += QLatin1StringView(name);
        tag += QLatin1StringView("=\"");
        int run = 0;
        TextRuns::append(tag, value, run, true, 0);
        tag += u'"';
    }

    // Writes the start of a kept element and what its end will write; false when the element
    // is to be left out with its content after all.
    bool open(const GumboElement& element, Step& closing)
    {
        const char* name = gumbo_normalized_tagname(element.tag);
        QString tag = u'<' + QLatin1StringView(name);
        const GumboVector& attributes = element.attributes;
        const auto value = [&](const char* attribute) -> const char* {
            const GumboAttribute* found = gumbo_get_attribute(&attributes, attribute);
            return found ? found->value : nullptr;
        };
        if (const char* style = value("style")) {
            const QString kept = filteredStyle(style, budget_.maxStyleCharacters);
            if (!kept.isEmpty())
                attribute(tag, "style", kept);
        }
        if (const char* dir = value("dir"); dir && (!qstrcmp(dir, "ltr") || !qstrcmp(dir, "rtl")))
            attribute(tag, "dir", QString::fromLatin1(dir));
        if (const char* align = value("align")) {
            const QByteArray a = QByteArray(align).trimmed().toLower();
            if (a == "left" || a == "right" || a == "center" || a == "justify")
                attribute(tag, "align", QString::fromLatin1(a));
        }
        switch (element.tag) {
        case GUMBO_TAG_A:
            if (const char* href = value("href")) {
                const QUrl url(QString::fromUtf8(href).trimmed(), QUrl::StrictMode);
                if (isOpenableLink(url))
                    attribute(tag, "href", url.toString(QUrl::FullyEncoded));
            }
            break;
        case GUMBO_TAG_IMG: {
            // Only pictures the mail carries itself; nothing is ever fetched for it. Any other
            // shows its alternative text.
            const char* src = value("src");
            std::optional<QByteArray> bytes = src ? dataPicture(src) : std::nullopt;
            if (!bytes || int(out_.pictures.size()) >= budget_.maxPictures
                || pictureBytes_ + bytes->size() > budget_.maxPictureBytes) {
                if (bytes)
                    out_.cut = true;
                if (const char* alt = value("alt"); alt && *alt)
                    text(QString::fromUtf8(alt).left(256), false);
                return false;
            }
            pictureBytes_ += bytes->size();
            attribute(tag, "src", ReducedMail::pictureName(qsizetype(out_.pictures.size())));
            out_.pictures.push_back(std::move(*bytes));
            if (const char* alt = value("alt"))
                attribute(tag, "alt", QString::fromUtf8(alt).left(256));
            for (const char* side : {"width", "height"})
                if (const char* v = value(side))
                    if (const auto n = number(v, 1, 2000))
                        attribute(tag, side, QString::number(*n));
            break;
        }
        case GUMBO_TAG_TABLE:
            for (const char* cellSpacing : {"cellpadding", "cellspacing", "border"})
                if (const char* v = value(cellSpacing))
                    if (const auto n = number(v, 0, 20))
                        attribute(tag, cellSpacing, QString::number(*n));
            [[fallthrough]];
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            if (const char* v = value("width"))
                if (const auto w = length(v, 2000))
                    attribute(tag, "width", *w);
            if (const char* v = value("bgcolor"))
                if (const auto c = colour(v))
                    attribute(tag, "bgcolor", *c);
            if (element.tag != GUMBO_TAG_TABLE) {
                // Cells past the row's width are left out, as the layout pays for every column.
                if (++columns_ > budget_.maxColumns) {
                    out_.cut = true;
                    return false;
                }
                if (!cell(tag, value))
                    return false;
            }
            [[fallthrough]];
        case GUMBO_TAG_TR:
            // A row costs the layout as a cell does.
            if (element.tag == GUMBO_TAG_TR) {
                if (!cell(tag, [](const char*) -> const char* { return nullptr; }))
                    return false;
                columns_ = 0;
            }
            if (const char* v = value("valign")) {
                const QByteArray a = QByteArray(v).trimmed().toLower();
                if (a == "top" || a == "middle" || a == "bottom")
                    attribute(tag, "valign", QString::fromLatin1(a));
            }
            break;
        case GUMBO_TAG_FONT:
            if (const char* v = value("color"))
                if (const auto c = colour(v))
                    attribute(tag, "color", *c);
            if (const char* v = value("size"))
                if (const auto n = number(v, 1, 7))
                    attribute(tag, "size", QString::number(*n));
            break;
        case GUMBO_TAG_OL:
            if (const char* v = value("start"))
                if (const auto n = number(v, -1000000, 1000000))
                    attribute(tag, "start", QString::number(*n));
            [[fallthrough]];
        case GUMBO_TAG_UL:
            if (const char* v = value("type")) {
                static const char* const types[] = {"1", "a", "A", "i", "I", "disc", "circle", "square"};
                if (std::any_of(std::begin(types), std::end(types), [v](const char* t) { return !qstrcmp(v, t); }))
                    attribute(tag, "type", QString::fromLatin1(v));
            }
            break;
        default: break;
        }
        const bool isVoid = element.tag == GUMBO_TAG_BR || element.tag == GUMBO_TAG_HR || element.tag == GUMBO_TAG_IMG;
        tag += u'>';
        out_.html += tag;
        ++elements_;
        if (isVoid) {
            closing.endTag.clear();
            return true;
        }
        ++depth_;
        closing.endTag = QLatin1StringView("</") + QLatin1StringView(name) + u'>';
        if (element.tag == GUMBO_TAG_TABLE) {
            ++tables_;
            closing.keptTable = true;
        }
        if (isBlock(element.tag))
            run_ = 0;
        return true;
    }

    // Counts a cell against the budget and writes its spans; false past the cell limit.
    template <typename Value>
    bool cell(QString& tag, const Value& value)
    {
        if (++cells_ > budget_.maxCells) {
            cellsFull_ = true;
            out_.cut = true;
            return false;
        }
        int columns = 1;
        int rows = 1;
        if (const char* v = value("colspan"))
            columns = number(v, 1, budget_.maxSpan).value_or(1);
        if (const char* v = value("rowspan"))
            rows = number(v, 1, budget_.maxSpan).value_or(1);
        if (cellArea_ + qint64(columns) * rows > budget_.maxCellArea) {
            if (columns > 1 || rows > 1)
                out_.cut = true;
            columns = rows = 1;
        }
        cellArea_ += qint64(columns) * rows;
        if (columns > 1)
            attribute(tag, "colspan", QString::number(columns));
        if (rows > 1)
            attribute(tag, "rowspan", QString::number(rows));
        return true;
    }

    const MailReductionBudget& budget_;
    ReducedMail out_;
    int depth_ = 0;
    int tables_ = 0;
    int unwrappedTables_ = 0;
    int elements_ = 0;
    int cells_ = 0;
    int columns_ = 0;
    int inlineInBlock_ = 0;
    bool cellsFull_ = false;
    qint64 cellArea_ = 0;
    qint64 pictureBytes_ = 0;
    qsizetype textCharacters_ = 0;
    int run_ = 0;
    bool full_ = false;
    bool lineEnded_ = true;
};

struct OutputFree {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

} // namespace

ReducedMail reduce(QByteArrayView html, const MailReductionBudget& budget)
{
    GumboOptions options = kGumboDefaultOptions;
    // Every parse error would keep a copy of the open elements: a deep document's errors alone
    // grow with the square of its depth.
    options.max_errors = 0;
    const std::unique_ptr<GumboOutput, OutputFree> parsed(
        gumbo_parse_with_options(&options, html.data(), size_t(html.size())));
    if (!parsed)
        return {};
    return Reducer(budget).run(parsed->document);
}

} // namespace tessary::MailReduction
