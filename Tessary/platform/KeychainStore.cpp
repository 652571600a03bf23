/*
 * Maps text values onto a keychain's byte items: strings are encoded as UTF-8 on the way in and
 * checked on the way out. Each method copies the keychain reference into its coroutine frame
 * before awaiting, because the store object itself may be gone when the coroutine resumes.
 */
#include "Tessary/platform/KeychainStore.h"

#include <QStringDecoder>

namespace tessary {

QCoro::Task<std::optional<QString>> KeychainStore::string(QString key) const
{
    // The store may be a temporary: only the keychain is kept across the wait.
    Keychain& keychain = keychain_;
    const auto result = co_await keychain.read(QString::fromLatin1(service), key);
    if (result.status != Keychain::Status::success) {
        co_return std::nullopt;
    }
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(result.data);
    if (decoder.hasError()) {
        co_return std::nullopt;
    }
    co_return text;
}

QCoro::Task<bool> KeychainStore::set(QString value, QString key) const
{
    Keychain& keychain = keychain_;
    co_return co_await keychain.write(QString::fromLatin1(service), key, value.toUtf8()) == Keychain::Status::success;
}

QCoro::Task<> KeychainStore::deleteKey(QString key) const
{
    Keychain& keychain = keychain_;
    co_await keychain.remove(QString::fromLatin1(service), key);
}

QString KeychainStore::pushBindingKey(const QString& apiBaseURL)
{
    return QStringLiteral("quibbPushBinding-") + apiBaseURL;
}

} // namespace tessary
