#include "TessaryCore/base/TextSearch.h"

#include <QChar>

namespace tessary {

namespace {

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// An occurrence counts only when it does not end inside a character: "cafe" is not found in a
// decomposed "café", whose "e" carries a mark.
bool containsWhole(const QString& text, const QString& query)
{
    if (query.isEmpty())
        return true;
    for (qsizetype at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + 1)) {
        const qsizetype end = at + query.size();
        if (end >= text.size() || !isMark(text[end]))
            return true;
    }
    return false;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QString caseFolded(QStringView text)
{
    // ASCII needs no decomposition; the search of long lists stays cheap.
    if (isAscii(text))
        return text.toString().toCaseFolded();
    return text.toString()
        .normalized(QString::NormalizationForm_D)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_D);
}

QString caseAndDiacriticFolded(QStringView text)
{
    const QString folded = caseFolded(text);
    if (isAscii(folded))
        return folded;
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (isMark(c))
            continue;
        out.append(c);
    }
    return out;
}

bool containsIgnoringCase(QStringView text, QStringView query)
{
    return containsWhole(caseFolded(text), caseFolded(query));
}

bool containsCaseFolded(const QString& foldedText, const QString& foldedQuery)
{
    return containsWhole(foldedText, foldedQuery);
}

bool containsIgnoringCaseAndDiacritics(QStringView text, QStringView query)
{
    return caseAndDiacriticFolded(text).contains(caseAndDiacriticFolded(query));
}

} // namespace tessary
