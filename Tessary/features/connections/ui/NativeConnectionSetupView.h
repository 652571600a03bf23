#pragma once

#include "Tessary/features/connections/NativeConnectionSetup.h"

#include "TessaryCore/base/CancellationToken.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tessary {

class AppState;
class NativeConnectionStore;

// Where a set-up link from the chat lands: one existing screen chosen by the link, with the
// application's connection state refreshed while it shows and again for every new session.
class NativeConnectionSetupView : public QWidget {
    Q_OBJECT
public:
    // The assistant's own pages, each built by the part of the application that owns it.
    struct Pages {
        std::function<QWidget*(QWidget* parent)> sms;
        std::function<QWidget*(QWidget* parent)> mailbox;
        std::function<QWidget*(const ConnectionService&, QWidget* parent)> connection;
    };

    NativeConnectionSetupView(NativeSetupLink link, AppState* appState, NativeConnectionStore& store, Pages pages,
                              QWidget* parent = nullptr);
    ~NativeConnectionSetupView() override;

    NativeConnectionSetupRoute route() const { return route_; }
    QWidget* page() const { return page_; }
    int refreshes() const { return refreshes_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    NativeSetupLink link_;
    QPointer<AppState> appState_;
    NativeConnectionStore& store_;
    NativeConnectionSetupRoute route_;
    QWidget* page_ = nullptr;
    CancellationToken running_;
    int refreshes_ = 0;
};

} // namespace tessary
