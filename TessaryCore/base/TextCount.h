#pragma once

#include <QString>
#include <QStringView>

namespace tessary {

// Characters as the user sees them: extended grapheme clusters, so a flag,
// an emoji sequence or a letter with combining accents counts once.
qsizetype graphemeCount(QStringView text);

// The first `limit` grapheme clusters of `text` (all of it when shorter); never ends inside
// a cluster, so never with half an emoji.
QString leftGraphemes(QStringView text, qsizetype limit);

// Unicode scalars (code points). A surrogate pair is one scalar; a lone
// surrogate counts as one as well.
qsizetype scalarCount(QStringView text);

// The first `limit` scalars of `text` (all of it when shorter); never splits a surrogate pair.
QString leftScalars(QStringView text, qsizetype limit);

} // namespace tessary
