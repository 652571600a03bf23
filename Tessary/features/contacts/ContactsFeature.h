#pragma once

namespace tessary {

// The contacts list over the three sources and a contact's page, registered with the router.
namespace ContactsFeature {

void install();

} // namespace ContactsFeature

} // namespace tessary
