#include "Tessary/platform/KeychainStore.h"

#include <QStringDecoder>

namespace tessary {

std::optional<QString> KeychainStore::string(const QString& key) const
{
    const auto result = m_keychain.read(QString::fromLatin1(service), key);
    if (result.status != Keychain::Status::success) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(result.data);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

bool KeychainStore::set(const QString& value, const QString& key) const
{
    return m_keychain.write(QString::fromLatin1(service), key, value.toUtf8()) == Keychain::Status::success;
}

void KeychainStore::deleteKey(const QString& key) const
{
    m_keychain.remove(QString::fromLatin1(service), key);
}

QString KeychainStore::pushBindingKey(const QString& apiBaseURL)
{
    return QStringLiteral("quibbPushBinding-") + apiBaseURL;
}

} // namespace tessary
