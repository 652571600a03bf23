#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/money/QuickBooksStore.h"

#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

// What the QuickBooks page reads: the connection's status, for the session's token, each time the
// page shows (opened, the mini app shown again) and when "Try again" or a closed connection sheet
// asks again.
class QuickBooksScreen : public MiniAppScreen {
    Q_OBJECT
public:
    QuickBooksScreen(ConnectionsClient& client, NativeConnectionStore& connections,
                     std::function<std::optional<QString>()> token, QObject* parent = nullptr);

    QuickBooksStore& store() { return store_; }

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

protected:
    // Another account: the last one's failure goes at once; the page reads the new key.
    void accountReset() override { store_.tokenChanged(); }

private:
    std::function<std::optional<QString>()> token_;
    QuickBooksStore store_;
};

} // namespace tessary
