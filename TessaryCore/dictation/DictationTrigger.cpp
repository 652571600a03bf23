/*
 * Gives each trigger key its readable title; a value outside the three yields an empty string.
 */
#include "TessaryCore/dictation/DictationTrigger.h"

namespace tessary {

QString DictationTrigger::title() const
{
    switch (value()) {
    case globe: return QStringLiteral("Fn / \U0001F310");
    case rightOption: return QStringLiteral("Right Option");
    case controlOption: return QStringLiteral("Control + Option");
    }
    return {};
}

} // namespace tessary
