#pragma once

#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tessary {

class AppState;

// Opens the one-time form of the vault request link the application was handed (from the chat or
// from outside) as a sheet over the window's content; closing the form lets the link go.
class VaultRequestPresenter : public QObject {
    Q_OBJECT
public:
    VaultRequestPresenter(AppState* appState, QWidget* window, QObject* parent = nullptr);
    ~VaultRequestPresenter() override;

    QWidget* sheet() const { return sheet_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void place();

    QPointer<AppState> appState_;
    QPointer<QWidget> window_;
    QPointer<QWidget> sheet_;
    std::optional<NativeVaultRequestLink> shown_;
};

} // namespace tessary
