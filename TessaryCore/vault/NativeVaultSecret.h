#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/vault/VaultClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tessary {

// The revealed value behind one concealed field row: fetched only when the user reveals or copies
// it, held only here while shown, and forgotten by clear(). A value fetched for copying goes to
// the clipboard and is never kept. Late answers (after clear(), a newer request, or while
// `isCurrent` says no) leave no trace. Main thread only.
class NativeVaultSecret : public ChangeNotifier {
    Q_OBJECT
public:
    // Puts a value on the clipboard as a secret that expires.
    using Copier = std::function<void(const QString& value)>;

    explicit NativeVaultSecret(Copier copier, QObject* parent = nullptr)
        : ChangeNotifier(parent), copier_(std::move(copier))
    {
    }
    ~NativeVaultSecret() override { clear(); }

    const std::optional<QString>& value() const { return value_; }
    bool busy() const { return read_.busy(); }
    bool copied() const { return copied_; }
    const std::optional<QString>& error() const { return read_.error(); }
    qint64 generation() const { return read_.generation().value(); }

    QCoro::Task<> load(QString itemID, QString fieldID, QString token, bool copy, VaultClient& client,
                       std::function<bool()> isCurrent);
    void clear();

    static QString revealFailed() { return QStringLiteral("Could not reveal this field."); }
    static QString copyFailed() { return QStringLiteral("Could not copy this field."); }

private:
    void wipeValue();

    Copier copier_;
    std::optional<QString> value_;
    bool copied_ = false;
    StoreRead read_{this};
};

} // namespace tessary
