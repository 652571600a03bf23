/*
 * Cuts text to a character budget at grapheme borders, and records in one flag whether anything
 * was left out.
 */
#include "TessaryCore/google/TextBudget.h"

#include "TessaryCore/base/TextCount.h"

#include <algorithm>

namespace tessary {

// A negative limit becomes 0 and one above the shared maximum becomes that maximum; the depth
// limit is taken as given.
TextBudget::TextBudget(qint64 limit, qint64 maxDepth)
    : left_(std::clamp<qint64>(limit, 0, NativeGoogleDocumentText::maximumLimit)), maxDepth_(maxDepth)
{
}

void TextBudget::append(QStringView text)
{
    // Counts graphemes but copies UTF-16 units, so an emoji made of several units costs 1 and is
    // not split.
    const GraphemePrefix taken = graphemePrefix(text, qsizetype(std::max<qint64>(left_, 0)));
    text_ += text.first(taken.units);
    left_ -= taken.count;
    if (!taken.whole)
        truncated_ = true;
}

bool TextBudget::spent()
{
    if (left_ > 0)
        return false;
    // Asking counts as a cut: callers should ask only when there is more text to add.
    truncated_ = true;
    return true;
}

bool TextBudget::tooDeep(qint64 depth)
{
    if (depth <= maxDepth_)
        return false;
    truncated_ = true;
    return true;
}

} // namespace tessary
