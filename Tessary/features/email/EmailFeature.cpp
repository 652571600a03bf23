#include "Tessary/features/email/EmailFeature.h"

namespace tessary::EmailFeature {

void install()
{
}

} // namespace tessary::EmailFeature
