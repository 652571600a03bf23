#pragma once

#include <QPointer>

class QWidget;

namespace tessary {

class AppState;
class DictationVocabularyAPI;
class DictationVocabularyView;

namespace DictationVocabularyScreen {

// The vocabulary page over a store of its own, which it reads each time the page is shown and when
// the window comes to the front.
DictationVocabularyView* page(QPointer<AppState> appState, DictationVocabularyAPI* api, QWidget* parent = nullptr);

} // namespace DictationVocabularyScreen

} // namespace tessary
