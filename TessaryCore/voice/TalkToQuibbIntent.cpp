/*
 * Hands the voice link to the caller's opener; an empty opener counts as a refusal.
 */
#include "TessaryCore/voice/TalkToQuibbIntent.h"

#include "TessaryCore/net/CodedError.h"

namespace tessary {

void TalkToQuibbIntent::perform(const std::function<bool(const QUrl&)>& open)
{
    if (!open || !open(url()))
        throw URLError::make(URLError::unsupportedURL);
}

} // namespace tessary
