#pragma once

namespace tessary {

// The assistant's own mailbox: the inbox, a thread with its attachments, and the e-mail and
// calendar settings.
namespace EmailFeature {

void install();

} // namespace EmailFeature

} // namespace tessary
