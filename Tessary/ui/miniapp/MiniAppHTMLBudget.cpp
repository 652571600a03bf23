/*
 * Copies HTML in one forward pass, dropping or altering what would exceed the layout's limits.
 * Each step of prepare handles a comment, a tag or a stretch of text, and moves the index past it.
 * A stack of open tag names gives the depth, with a separate count of the tables on it, and both
 * must change together. Text between tags goes through breakLongRuns, which also works alone on
 * plain text.
 */
#include "Tessary/ui/miniapp/MiniAppHTMLBudget.h"

#include <QList>

namespace tessary::MiniAppHTMLBudget {

namespace {

bool isVoid(QStringView name)
{
    // These have no end tag, so putting them on the stack would use up depth that nothing gives
    // back. "!doctype" is here because prepare reads "<!" as the start of a tag.
    static const QStringList names{QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("br"),
                                   QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("hr"),
                                   QStringLiteral("img"),   QStringLiteral("input"), QStringLiteral("link"),
                                   QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
                                   QStringLiteral("track"), QStringLiteral("wbr"),   QStringLiteral("!doctype")};
    return names.contains(name.toString());
}

// Tags a parser closes by itself when the next one of the same kind opens.
bool closesItself(QStringView name)
{
    static const QStringList names{QStringLiteral("p"),  QStringLiteral("li"), QStringLiteral("td"),
                                   QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("dt"),
                                   QStringLiteral("dd"), QStringLiteral("option")};
    return names.contains(name.toString());
}

bool isTable(QStringView name) { return name == u"table"; }

} // namespace

Result prepare(const QString& source)
{
    Result result;
    // A body of exactly 1,048,576 characters is whole; one more and the last is left off and cut
    // is set.
    const QStringView html = QStringView(source).left(std::min(source.size(), maxCharacters));
    result.cut = source.size() > maxCharacters;
    result.html.reserve(html.size() + html.size() / maxRun + 16);
    QList<QString> open;
    int tables = 0;
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        // A '<' before anything else, as in "a < b", is text.
        if (html[i] == u'<' && i + 1 < n && (html[i + 1].isLetter() || html[i + 1] == u'/' || html[i + 1] == u'!')) {
            qsizetype end;
            if (html.mid(i, 4) == u"<!--") {
                end = html.indexOf(u"-->", i + 4);
                // A comment that never ends takes the rest of the body with it.
                end = end < 0 ? n : end + 3;
                i = end; // comments are left out
                continue;
            }
            // The tag runs to the first '>' outside quotes.
            QChar quote;
            end = i + 1;
            while (end < n) {
                const QChar d = html[end];
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == u'"' || d == u'\'') {
                    quote = d;
                } else if (d == u'>') {
                    break;
                }
                ++end;
            }
            // Steps past the '>', or stays at the end if there was none. In <a title="x>y"> the
            // quoted '>' does not end the tag.
            end = std::min(end + 1, n);
            const QStringView tag = html.mid(i, end - i);
            const bool closing = tag.size() > 1 && tag[1] == u'/';
            qsizetype nameStart = closing ? 2 : 1;
            qsizetype nameEnd = nameStart;
            // Stopping at '/' makes "<br/>" give "br", and lowercasing lets "</TABLE >" match
            // "table".
            while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != u'>' && tag[nameEnd] != u'/')
                ++nameEnd;
            const QString name = tag.mid(nameStart, nameEnd - nameStart).toString().toLower();
            bool keep = true;
            if (closing) {
                // An end tag closes the nearest open tag of its name and all opened inside it.
                // With table, tr, td open, "</table>" empties the stack and takes tables from 1 to
                // 0. One that matches nothing is left out.
                const qsizetype at = open.lastIndexOf(name);
                if (at < 0) {
                    keep = false;
                } else {
                    for (qsizetype k = open.size() - 1; k >= at; --k)
                        tables -= isTable(open[k]) ? 1 : 0;
                    open.resize(at);
                }
            } else if (!isVoid(name) && !tag.endsWith(u"/>")) {
                // In "<li>a<li>b" the second item replaces the first, so a long list stays at one
                // level. This comes before the depth test, so a sibling still fits at the limit.
                // No table can be removed here, so the count stays right.
                if (closesItself(name) && !open.isEmpty() && open.last() == name)
                    open.removeLast();
                // The 129th nested tag, or a seventh table within six, is dropped while its text
                // is still copied.
                if (open.size() >= maxDepth || (isTable(name) && tables >= maxTableDepth)) {
                    keep = false;
                } else {
                    open.append(name);
                    tables += isTable(name) ? 1 : 0;
                }
            }
            if (keep)
                result.html += tag;
            i = end;
            // Script, style and title hold text, not tags: copied as they are to their end tag.
            if (!closing && keep && (name == u"script" || name == u"style" || name == u"title" || name == u"textarea")) {
                // A '<' in a script must not be taken for a tag. The end tag is left for the next
                // round, which takes the name off the stack.
                const qsizetype close = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                const qsizetype stop = close < 0 ? n : close;
                result.html += html.mid(i, stop - i);
                i = stop;
            }
            continue;
        }
        // Text up to the next tag, with its long runs broken.
        qsizetype next = html.indexOf(u'<', i + 1);
        if (next < 0)
            next = n;
        result.html += breakLongRuns(html.mid(i, next - i), true);
        i = next;
    }
    return result;
}

// A run of 200 characters gets breaks after the 80th and 160th. Counting starts afresh on each
// call, so in prepare a tag also ends a run.
QString breakLongRuns(QStringView text, bool inHTML)
{
    QString out;
    out.reserve(text.size() + text.size() / maxRun + 1);
    int run = 0;
    bool entity = false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        out += c;
        if (inHTML && c == u'&')
            entity = true;
        else if (entity && !(c.isLetterOrNumber() || c == u'#'))
            entity = false;
        if (c.isSpace()) {
            // The test is "at least" because a break can be overdue: if "&amp;" starts at the 79th
            // character, it comes after the ';', the 83rd. A high surrogate also waits, so that
            // its pair stays together.
            run = 0;
        } else if (++run >= maxRun && !entity && !c.isHighSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

} // namespace tessary::MiniAppHTMLBudget
