#include "TessaryCore/base/TextCount.h"

#include <QTextBoundaryFinder>

namespace tessary {

namespace {

// Length in UTF-16 units of the scalar that starts at `i`.
qsizetype scalarWidth(QStringView text, qsizetype i)
{
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
}

} // namespace

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype scalarCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += scalarWidth(text, i))
        ++count;
    return count;
}

QString leftScalars(QStringView text, qsizetype limit)
{
    qsizetype i = 0;
    for (qsizetype taken = 0; taken < limit && i < text.size(); ++taken)
        i += scalarWidth(text, i);
    return text.first(i).toString();
}

} // namespace tessary
