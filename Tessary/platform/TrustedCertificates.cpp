/*
 * Adds a PEM file's certificates to the process's default TLS configuration.
 */
#include "Tessary/platform/TrustedCertificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace tessary::TrustedCertificates {

bool installFromEnvironment()
{
    const QString file = qEnvironmentVariable(variable);
    // An unset or empty variable is success: there is nothing to install.
    return file.isEmpty() || install(file);
}

bool install(const QString& pemFile)
{
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return false;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Added to a copy of the defaults, which keeps the roots already there; it takes effect only
    // once set back.
    tls.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(tls);
    return true;
}

} // namespace tessary::TrustedCertificates
