#pragma once

#include <QString>
#include <QStringView>

namespace tessary {

// Search texts compare in a folded form: canonically decomposed and case-folded, so a precomposed
// and a decomposed accented letter are the same and letter case never matters.
QString caseFolded(QStringView text);
// The same, with accents and other combining marks removed as well.
QString caseAndDiacriticFolded(QStringView text);

// Whether `text` contains `query`, letter case ignored; marks are compared as they are.
// An empty query is contained in every text.
bool containsIgnoringCase(QStringView text, QStringView query);
// The same test on texts already through caseFolded, for searching many texts with one query.
bool containsCaseFolded(const QString& foldedText, const QString& foldedQuery);
// Whether `text` contains `query`, letter case and diacritics ignored.
bool containsIgnoringCaseAndDiacritics(QStringView text, QStringView query);

} // namespace tessary
