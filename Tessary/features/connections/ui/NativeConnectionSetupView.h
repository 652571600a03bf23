#pragma once

#include "Tessary/features/connections/NativeConnectionSetup.h"

#include "TessaryCore/base/CancellationToken.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

// Where a set-up link from the chat lands: one existing screen chosen by the link, with the
// application's connection state refreshed while it shows and again for every new session (its
// screen, ConnectionScreens::setup, tells it of one).
class NativeConnectionSetupView : public QWidget {
    Q_OBJECT
public:
    // The assistant's own pages, each built by the part of the application that owns it.
    struct Pages {
        std::function<QWidget*(QWidget* parent)> sms;
        std::function<QWidget*(QWidget* parent)> mailbox;
        std::function<QWidget*(const ConnectionService&, QWidget* parent)> connection;
    };

    // `readStatuses` reads the connection state until its token fires.
    NativeConnectionSetupView(NativeSetupLink link, std::function<void(CancellationToken)> readStatuses, Pages pages,
                              QWidget* parent = nullptr);
    ~NativeConnectionSetupView() override;

    // Another session signed in: refreshes under it while shown.
    void sessionChanged();

    NativeConnectionSetupRoute route() const { return route_; }
    QWidget* page() const { return page_; }
    int refreshes() const { return refreshes_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    NativeSetupLink link_;
    std::function<void(CancellationToken)> readStatuses_;
    NativeConnectionSetupRoute route_;
    QWidget* page_ = nullptr;
    CancellationToken running_;
    int refreshes_ = 0;
};

} // namespace tessary
