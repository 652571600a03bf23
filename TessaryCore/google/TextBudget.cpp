#include "TessaryCore/google/TextBudget.h"

#include "TessaryCore/base/TextCount.h"

#include <algorithm>

namespace tessary {

TextBudget::TextBudget(qint64 limit, qint64 maxDepth)
    : m_left(std::clamp<qint64>(limit, 0, NativeGoogleDocumentText::maximumLimit)), m_maxDepth(maxDepth)
{
}

void TextBudget::append(QStringView text)
{
    const GraphemePrefix taken = graphemePrefix(text, qsizetype(std::max<qint64>(m_left, 0)));
    m_text += text.first(taken.units);
    m_left -= taken.count;
    if (!taken.whole)
        m_truncated = true;
}

bool TextBudget::spent()
{
    if (m_left > 0)
        return false;
    m_truncated = true;
    return true;
}

bool TextBudget::tooDeep(qint64 depth)
{
    if (depth <= m_maxDepth)
        return false;
    m_truncated = true;
    return true;
}

} // namespace tessary
