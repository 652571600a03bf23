/*
 * Builds the page and its store as one unit: the view is made over the store and then becomes its
 * parent, and two signals drive the reloads.
 */
#include "Tessary/features/dictation/DictationVocabularyScreen.h"

#include "Tessary/features/dictation/DictationVocabularyStore.h"
#include "Tessary/features/dictation/ui/DictationVocabularyView.h"
#include "Tessary/state/AppState.h"

#include <QGuiApplication>

namespace tessary::DictationVocabularyScreen {

DictationVocabularyView* page(QPointer<AppState> appState, DictationVocabularyAPI* api, QWidget* parent)
{
    // The token is looked up at each call, and a destroyed AppState yields none.
    auto* store = new DictationVocabularyStore(
        api, [appState]() -> std::optional<QString> { return appState ? appState->token() : std::nullopt; });
    auto* view = new DictationVocabularyView(*store, parent);
    // Destroying the view now deletes the store, which also ends both connections below.
    store->setParent(view);
    QObject::connect(view, &DictationVocabularyView::shown, store, [store] { store->load(); });
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, store, [store](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            store->sceneBecameActive();
    });
    return view;
}

} // namespace tessary::DictationVocabularyScreen
