#pragma once

#include <QString>

namespace tessary {

// Extra certificate authorities trusted beside the system's, for a backend that serves TLS with a
// certificate of its own (the local stand-in). Verification stays on; only the trusted roots grow.
namespace TrustedCertificates {

inline constexpr const char* variable = "TESSARY_CA_CERTIFICATES";

// Adds the PEM certificates of the file named by TESSARY_CA_CERTIFICATES, if any; false when the
// variable names a file that holds none.
bool installFromEnvironment();
bool install(const QString& pemFile);

} // namespace TrustedCertificates

} // namespace tessary
