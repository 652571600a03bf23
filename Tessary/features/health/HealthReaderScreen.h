#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

class NativeHealthReaderView;
class MiniAppPageStack;

// The Health reader's read: the backend's Health status for the account, which decides between a
// skeleton, an error, the connect prompt and the tabs. Its key is the account; a status read for it
// is not read again when the reader shows, only when it is refreshed.
class HealthReaderScreen : public MiniAppScreen {
    Q_OBJECT
public:
    explicit HealthReaderScreen(HealthServices services, QObject* parent = nullptr);

    // The reader over a screen of its own, which it owns.
    static NativeHealthReaderView* page(HealthServices services, QWidget* parent = nullptr);
    // The mini app: the reader first on its page stack, which reads it again each time the mini app
    // is shown again.
    static MiniAppPageStack* app(HealthServices services, QWidget* parent = nullptr);

    QString readKey() const override { return services_.token().value_or(QString()); }
    bool hasRead(const QString& key) const override { return loadedStatusOwner_ && *loadedStatusOwner_ == key; }
    // A keyed read drops another account's status first; a read again reads the status and then
    // has the tabs read theirs again.
    void read(bool again, CancellationToken cancel) override;

    // "Try again", and the engine connecting or disconnecting: the status alone.
    void retry() { loadStatus({}); }

    const HealthServices& services() const { return services_; }
    const std::optional<NativeHealthStatus>& status() const { return status_; }
    const std::optional<QString>& error() const { return error_; }
    qint64 refresh() const { return refresh_; }

private:
    QCoro::Task<> loadStatus(CancellationToken cancel);
    QCoro::Task<> reloadAll();

    HealthServices services_;
    std::optional<NativeHealthStatus> status_;
    std::optional<QString> loadedStatusOwner_;
    // The status's read; its failure shows as the reader's own error, kept through a refresh.
    StoreRead read_{this};
    std::optional<QString> error_;
    qint64 refresh_ = 0;
    bool engineConnected_ = false;
};

} // namespace tessary
