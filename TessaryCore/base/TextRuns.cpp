/*
 * Copies text into an output string while counting the characters since the last space, and puts
 * in a break opportunity when the count reaches the limit. broken() is append() on a fresh string
 * and a zero count, without HTML escaping.
 */
#include "TessaryCore/base/TextRuns.h"

#include <algorithm>

namespace tessary::TextRuns {

void append(QString& out, QStringView text, int& run, bool html, int maxRun)
{
    out.reserve(out.size() + text.size() + text.size() / std::max(1, maxRun) + 8);
    for (const QChar c : text) {
        if (html) {
            switch (c.unicode()) {
            case u'&': out += QLatin1StringView("&amp;"); break;
            case u'<': out += QLatin1StringView("&lt;"); break;
            case u'>': out += QLatin1StringView("&gt;"); break;
            case u'"': out += QLatin1StringView("&quot;"); break;
            case 0: break;
            default: out += c;
            }
        } else {
            out += c;
        }
        if (c.isSpace()) {
            run = 0;
        } else if (maxRun > 0 && ++run >= maxRun && !c.isHighSurrogate()) {
            // A high surrogate puts the break off by one unit, so a pair stays together: with a
            // limit of 80 and a pair at units 80 and 81, the break follows unit 81. A limit of 0
            // turns breaks off.
            out += breakOpportunity;
            run = 0;
        }
    }
}

QString broken(QStringView text, int maxRun)
{
    QString out;
    int run = 0;
    append(out, text, run, false, maxRun);
    return out;
}

} // namespace tessary::TextRuns
