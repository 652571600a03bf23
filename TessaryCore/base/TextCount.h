#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace tessary {

// Characters as the user sees them: extended grapheme clusters, so a flag,
// an emoji sequence or a letter with combining accents counts once.
qsizetype graphemeCount(QStringView text);

// The first `limit` grapheme clusters of `text` (all of it when shorter); never ends inside
// a cluster, so never with half an emoji.
QString leftGraphemes(QStringView text, qsizetype limit);

// At most `limit` leading grapheme clusters of `text`: how many UTF-16 units they take, how many
// clusters that is, and whether that was all of the text. Reads no further than it takes.
struct GraphemePrefix {
    qsizetype units = 0;
    qsizetype count = 0;
    bool whole = true;
};
GraphemePrefix graphemePrefix(QStringView text, qsizetype limit);

// What one user-perceived character of outside text may carry: the marks past `maxClusterMarks`
// and whatever runs past `maxClusterUnits` UTF-16 units are dropped, as text renderers do, so that
// laying the text out costs what its characters are. Real scripts and emoji sequences stay whole.
inline constexpr qsizetype maxClusterMarks = 8;
inline constexpr qsizetype maxClusterUnits = 32;
// `text` with each grapheme cluster bounded so, in whole scalars; its first scalar always stays.
QString boundedClusters(QStringView text);

// The first and the last grapheme cluster of `text` (empty for empty text).
QStringView firstGrapheme(QStringView text);
QStringView lastGrapheme(QStringView text);

// Calls `visit` with each grapheme cluster in order until it answers false.
void forEachGrapheme(QStringView text, const std::function<bool(QStringView cluster)>& visit);

// Unicode scalars (code points). A surrogate pair is one scalar; a lone
// surrogate counts as one as well.
qsizetype scalarCount(QStringView text);

// The first `limit` scalars of `text` (all of it when shorter); never splits a surrogate pair.
QString leftScalars(QStringView text, qsizetype limit);

} // namespace tessary
