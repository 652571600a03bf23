// A mail's HTML, as any sender could write it, through the reduction to the readers' subset.
#include "Tessary/mailreducer/ReducedMail.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Limits this low can be exceeded by a short input; maxPictures is checked against the result
    // further down.
    MailReductionBudget budget;
    budget.maxElements = 200;
    budget.maxCells = 100;
    budget.maxCellArea = 400;
    budget.maxTextCharacters = 4096;
    budget.maxPictures = 4;
    const ReducedMail mail =
        MailReduction::reduce(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), budget);
    // Nothing that runs, styles the page, loads or navigates survives in a tag; text is escaped, so
    // every '<' starts a tag of ours: a name and ` name="value"` attributes, values escaped.
    static const QStringList names{"a",    "abbr",   "b",      "big", "blockquote", "br",    "center", "cite", "code",
                                   "dd",   "del",    "dfn",    "div", "dl",         "dt",    "em",     "font", "h1",
                                   "h2",   "h3",     "h4",     "h5",  "h6",         "hr",    "i",      "img",  "ins",
                                   "kbd",  "li",     "ol",     "p",   "pre",        "q",     "s",      "samp", "small",
                                   "span", "strike", "strong", "sub", "sup",        "table", "tbody",  "td",   "tfoot",
                                   "th",   "thead",  "tr",     "tt",  "u",          "ul",    "var"};
    static const QStringList attributes{
        "style",  "dir",     "align",   "href",    "src",    "alt",   "width", "height", "cellpadding", "cellspacing",
        "border", "bgcolor", "colspan", "rowspan", "valign", "color", "size",  "start",  "type"};
    // The search resumes one character after the last '<', not after its '>', so a '<' left inside
    // an attribute value would be examined as a tag of its own.
    for (qsizetype at = mail.html.indexOf(u'<'); at >= 0; at = mail.html.indexOf(u'<', at + 1)) {
        const qsizetype end = mail.html.indexOf(u'>', at);
        if (end < 0)
            std::abort();
        QStringView tag = QStringView(mail.html).sliced(at + 1, end - at - 1);
        // A closing tag is held to the same list of names, without its slash.
        if (tag.startsWith(u'/'))
            tag = tag.sliced(1);
        const qsizetype space = tag.indexOf(u' ');
        if (!names.contains(tag.left(space < 0 ? tag.size() : space).toString()))
            std::abort();
        // At the top of each round i stands on the space before an attribute. For td width="5"
        // dir="rtl" it starts at 2, finds the name width and the value 5, and moves to 12, the
        // next space. A tag without a space starts at -1 and skips the loop.
        for (qsizetype i = space; i >= 0 && i < tag.size();) {
            const qsizetype equals = tag.indexOf(u"=\"", i);
            const qsizetype close = equals < 0 ? -1 : tag.indexOf(u'"', equals + 2);
            // A raw '>' within a value ends up here too: it cuts the tag short, so the closing
            // quote is missing.
            if (close < 0)
                std::abort();
            const QString name = tag.sliced(i + 1, equals - i - 1).toString();
            const QString value = tag.sliced(equals + 2, close - equals - 2).toString().toLower();
            if (!attributes.contains(name) || (name == u"style" && value.contains(u"url("))
                || (name == u"src" && !value.startsWith(u"reader-picture:"))
                || (name == u"href" && !value.startsWith(u"https://") && !value.startsWith(u"http://")
                    && !value.startsWith(u"mailto:")))
                std::abort();
            // The last quote must end the tag; whatever follows it is read as a further attribute
            // and has to pass as one.
            i = close + 1 < tag.size() ? close + 1 : -1;
        }
    }
    if (int(mail.pictures.size()) > budget.maxPictures)
        std::abort();
    // What the helper writes, its caller reads back as it was.
    const auto read = ReducedMail::read(mail.write(), 64 * 1024 * 1024);
    // An empty result aborts as well, so what write gives must be readable for every input, even
    // an empty one.
    if (!read || !(*read == mail))
        std::abort();
    (void)MailReduction::textOf(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
