#pragma once

#include "Tessary/features/browser/PersonalBrowserStore.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tessary {

class AppState;
class NativePersonalBrowserView;

// The personal browser outside its widgets: it owns the store, looks up the account's shared
// browser the first time the page shows for an account, starts over for another account and
// presents the live browser sheet the store asks for. The page owns its screen.
class PersonalBrowserScreen : public MiniAppScreen {
    Q_OBJECT
public:
    // Presents the live browser sheet for a browser over the window of `anchor`; the returned
    // widget deletes itself when the sheet is dismissed.
    using SheetPresenter = std::function<QWidget*(QWidget* anchor, const QString& browserID)>;

    PersonalBrowserScreen(PersonalBrowserClient& client, AppState* appState, SheetPresenter sheets);
    // The page over a new screen; it takes the screen.
    static NativePersonalBrowserView* page(PersonalBrowserClient& client, AppState* appState, SheetPresenter sheets,
                                           QWidget* parent = nullptr);

    PersonalBrowserStore& store() { return store_; }
    const PersonalBrowserStore& store() const { return store_; }
    QString assistantName() const;
    // The live sheet shown now, if any.
    QWidget* sheet() const { return sheet_; }

    // The page's input.
    void open();
    void openShared();

    QString readKey() const override;
    bool hasRead(const QString& key) const override { return lookedUp_ == key; }
    void read(bool again, CancellationToken cancel) override;

signals:
    // The assistant's name changed.
    void assistantChanged();

protected:
    void accountReset() override;

private:
    void followDestination();

    QPointer<AppState> appState_;
    SheetPresenter sheets_;
    PersonalBrowserStore store_;
    std::optional<QString> lookedUp_;
    QPointer<QWidget> sheet_;
    std::optional<QString> sheetFor_;
};

} // namespace tessary
