#pragma once

#include "Tessary/features/dictation/DictationVocabularyStore.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;

// The word editor sheet: one field, its character counter, Cancel and Save.
class DictationVocabularyEditor : public KitSheet {
    Q_OBJECT
public:
    DictationVocabularyEditor(DictationVocabularyStore* model, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QLabel* counter() const { return counter_; }

private:
    void refresh();

    QPointer<DictationVocabularyStore> model_;
    QLineEdit* field_;
    QLabel* counter_;
    QAbstractButton* save_;
    QAbstractButton* cancel_;
};

// The user's personal dictation vocabulary, kept on the backend and replaced whole on every
// change. It draws its store and hands the edits to it; its screen reads the list when it shows.
class DictationVocabularyView : public QWidget {
    Q_OBJECT
public:
    explicit DictationVocabularyView(DictationVocabularyStore& store, QWidget* parent = nullptr);

    DictationVocabularyStore& store() { return *model_; }
    // The word editor while it is open.
    DictationVocabularyEditor* editor() const { return editor_; }
    // The buttons of the word rows, in list order.
    QList<QAbstractButton*> wordRows() const;

signals:
    // Shown by the application (not the window coming back from the system).
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void syncEditor();
    QWidget* statusLine();
    QWidget* noticeBlock();
    QWidget* addAction(int spaceAbove, int spaceBelow);

    DictationVocabularyStore* model_;
    MiniAppDetailPage* page_;
    QPointer<DictationVocabularyEditor> editor_;
};

} // namespace tessary
