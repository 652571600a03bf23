/*
 * Connects the browser store to the app's account and to the live sheet. Requests go down to the
 * store, whose changed signal comes back to followDestination(), which opens or closes the sheet
 * to match the destination. A sheet that is destroyed clears the destination in turn, so both
 * sides stay in step whichever one moves first.
 */
#include "Tessary/features/browser/PersonalBrowserScreen.h"

#include "Tessary/features/browser/ui/NativePersonalBrowserView.h"
#include "Tessary/state/AppState.h"

namespace tessary {

PersonalBrowserScreen::PersonalBrowserScreen(PersonalBrowserClient& client, AppState* appState, SheetPresenter sheets)
    : appState_(appState), sheets_(std::move(sheets)),
      store_(client, [state = QPointer<AppState>(appState)]() -> std::optional<QString> {
          // Once the app state is gone there is no token, and the store then returns before making
          // a request.
          return state ? state->token() : std::nullopt;
      })
{
    connect(&store_, &PersonalBrowserStore::changed, this, &PersonalBrowserScreen::followDestination);
    if (appState)
        connect(appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::token)
                accountMoved();
            else if (field == AppState::Field::assistantPreferences)
                emit assistantChanged();
        });
}

void PersonalBrowserScreen::accountReset()
{
    // The reset comes first, so the new lookup is the current one.
    store_.resetForAccount();
    lookedUp_.reset();
}

NativePersonalBrowserView* PersonalBrowserScreen::page(PersonalBrowserClient& client, AppState* appState,
                                                       SheetPresenter sheets, QWidget* parent)
{
    return pageOf<NativePersonalBrowserView>(new PersonalBrowserScreen(client, appState, std::move(sheets)), parent);
}

QString PersonalBrowserScreen::assistantName() const
{
    return appState_ ? appState_->assistantPreferences().name : QStringLiteral("Quibb");
}

void PersonalBrowserScreen::open()
{
    store_.open();
}

void PersonalBrowserScreen::openShared()
{
    if (store_.existing())
        store_.present(*store_.existing());
}

QString PersonalBrowserScreen::readKey() const
{
    return appState_ ? appState_->token().value_or(QString()) : QString();
}

void PersonalBrowserScreen::read(bool, CancellationToken)
{
    // The key is recorded before the lookup answers, so hasRead() is already true while it runs
    // and stays true if it fails.
    lookedUp_ = readKey();
    store_.loadExisting();
}

void PersonalBrowserScreen::followDestination()
{
    // The sheet follows the destination: presented when set, gone when cleared.
    const std::optional<QString>& destination = store_.destination();
    if (sheet_ && destination != sheetFor_) {
        QWidget* old = sheet_;
        // Cleared before close(), so the code below sees no sheet and can present the next browser
        // in the same pass.
        sheet_ = nullptr;
        old->close();
    }
    if (destination && !sheet_ && sheets_ && MiniAppScreen::page()) {
        sheetFor_ = destination;
        sheet_ = sheets_(MiniAppScreen::page(), *destination);
        if (sheet_) {
            // A copy is needed because destination refers to the store's own field, which may hold
            // another id by the time the sheet dies.
            const QString shown = *destination;
            connect(sheet_, &QObject::destroyed, this, [this, shown] {
                // When browser A gives way to B, A's late destruction finds B here and leaves it
                // alone.
                if (store_.destination() == shown)
                    store_.dismissDestination();
            });
        }
    }
}

} // namespace tessary
