#pragma once

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tessary::test {

// A certificate and key for 127.0.0.1 made for this test run, and the TLS settings that serve
// with it and that trust it (and nothing else).
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    // Made with the openssl command; none when it can't run. `names` are further host names (or IP
    // addresses) it is valid for, beside 127.0.0.1.
    static std::optional<TestCertificate> make(const QStringList& names = {})
    {
        QString alternatives = QStringLiteral("subjectAltName=IP:127.0.0.1");
        for (const QString& name : names)
            alternatives += (QHostAddress(name).isNull() ? QStringLiteral(",DNS:") : QStringLiteral(",IP:")) + name;
        QTemporaryDir dir;
        if (!dir.isValid())
            return std::nullopt;
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), alternatives});
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            return std::nullopt;
        QFile keyFile(keyPath);
        QFile certFile(certPath);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
            return std::nullopt;
        TestCertificate made;
        made.key = QSslKey(keyFile.readAll(), QSsl::Ec);
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(certFile.readAll());
        if (made.key.isNull() || certificates.isEmpty())
            return std::nullopt;
        made.certificate = certificates.first();
        return made;
    }

    QSslConfiguration server() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients don't present certificates
        return tls;
    }

    // The certificate as a PEM file in `folder`, as TESSARY_CA_CERTIFICATES names one; empty when it
    // could not be written.
    QString writePem(const QTemporaryDir& folder) const
    {
        const QString path = folder.filePath(QStringLiteral("ca.pem"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(certificate.toPem()) < 0)
            return {};
        return path;
    }

    // Verification stays on: only the trusted roots change.
    QSslConfiguration client() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({certificate});
        return tls;
    }
};

} // namespace tessary::test
