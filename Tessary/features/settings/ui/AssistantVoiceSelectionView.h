/*
 * Declares the sheet that shows an AssistantVoiceSelectionStore and passes the user's actions back
 * to it. The store decides the page and the choices, while the sheet keeps widgets and a copy of
 * the rows, both refreshed by sync(). The result leaves through the `apply` callback, not through
 * a getter.
 */
#pragma once

#include "Tessary/features/settings/AssistantVoiceSelectionStore.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class MiniDesignLabel;
class VoiceRows;

// The voice picker as a sheet over the settings screen: a small stack of pages with "Cancel",
// "Done" and a back control, a searchable list of voices, and a preview button on each row
// that has a sample.
class AssistantVoiceSelectionView : public KitSheet {
    Q_OBJECT
public:
    // The sheet becomes the parent of `model`, which must not be null. `retry` runs on "Retry
    // voices"; `apply` gets the pending preferences once the store's done() agrees, just before
    // the sheet is accepted. Either callback may be empty.
    AssistantVoiceSelectionView(AssistantVoiceSelectionStore* model, std::function<void()> retry,
                                std::function<void(const AssistantPreferences&)> apply, QWidget* parent = nullptr);
    ~AssistantVoiceSelectionView() override;

    AssistantVoiceSelectionStore* model() const { return model_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* doneButton() const { return done_; }
    QAbstractButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* accentPicker() const { return accent_; }
    QComboBox* genderPicker() const { return gender_; }
    QPushButton* retryButton() const { return retry_; }
    QAbstractButton* moreLink() const { return more_; }
    QAbstractButton* liveLink() const { return liveLink_; }
    QAbstractButton* callLink() const { return callLink_; }
    QAbstractButton* commonLink() const { return commonLink_; }
    MiniDesignLabel* sampleError() const { return sampleError_; }
    MiniDesignLabel* footer() const { return footer_; }
    // Clicks on the row at `row`: its selection part, or its preview button.
    void clickRow(int row);
    // Does nothing for a row out of range or a voice without a sample.
    void clickPreview(int row);

protected:
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void sync();

    // A child of the sheet, still alive in the destructor, which stops the sample through it.
    AssistantVoiceSelectionStore* model_;
    std::function<void()> retryAction_;
    std::function<void(const AssistantPreferences&)> apply_;
    // Row numbers in clickRow and clickPreview refer to this copy, as last filled by sync().
    VoiceRows* rows_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QAbstractButton* done_ = nullptr;
    QAbstractButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* errorBox_ = nullptr;
    MiniDesignLabel* errorText_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* filters_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* accent_ = nullptr;
    QComboBox* gender_ = nullptr;
    QListView* list_ = nullptr;
    MiniDesignLabel* footer_ = nullptr;
    QWidget* moreBox_ = nullptr;
    QAbstractButton* liveLink_ = nullptr;
    QAbstractButton* callLink_ = nullptr;
    QAbstractButton* commonLink_ = nullptr;
    QAbstractButton* more_ = nullptr;
    MiniDesignLabel* moreFooter_ = nullptr;
    MiniDesignLabel* sampleError_ = nullptr;
    // True while sync() runs, so that a nested call returns at once.
    bool syncing_ = false;
};

} // namespace tessary
