#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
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

// Whether a chain whose authority a browser engine doesn't know is still to be trusted: only when it
// verifies, name included, against the roots of the default TLS settings (the system's and those
// installed above). Header-only, so a plug-in asks it without a copy of this library.
inline bool vouchesFor(const QList<QSslCertificate>& chain, const QString& host)
{
    return !chain.isEmpty() && !host.isEmpty() && QSslCertificate::verify(chain, host).isEmpty();
}

} // namespace TrustedCertificates

} // namespace tessary
