#pragma once

#include "Tessary/features/dictation/DictationVocabularyModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class AppState;
class DictationVocabularyAPI;
class MiniAppDetailPage;

// The word editor sheet: one field, its character counter, Cancel and Save.
class DictationVocabularyEditor : public QDialog {
    Q_OBJECT
public:
    DictationVocabularyEditor(DictationVocabularyModel* model, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* counter() const { return counter_; }

private:
    void refresh();

    QPointer<DictationVocabularyModel> model_;
    QLineEdit* field_;
    QLabel* counter_;
    QPushButton* save_;
    QPushButton* cancel_;
};

// The user's personal dictation vocabulary, kept on the backend: loaded when shown and when the
// window comes to the front, replaced whole on every change.
class DictationVocabularyView : public QWidget {
    Q_OBJECT
public:
    DictationVocabularyView(QPointer<AppState> appState, DictationVocabularyAPI* api, QWidget* parent = nullptr);

    DictationVocabularyModel& model() { return *model_; }
    // The word editor while it is open.
    DictationVocabularyEditor* editor() const { return editor_; }
    // The buttons of the word rows, in list order.
    QList<QAbstractButton*> wordRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void syncEditor();
    QWidget* statusLine();
    QWidget* noticeBlock();
    QWidget* addAction(int spaceAbove, int spaceBelow);

    QPointer<AppState> appState_;
    DictationVocabularyModel* model_;
    MiniAppDetailPage* page_;
    QPointer<DictationVocabularyEditor> editor_;
};

} // namespace tessary
