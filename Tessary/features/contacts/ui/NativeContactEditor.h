#pragma once

#include "TessaryCore/contacts/ContactEditorStore.h"

#include "Tessary/ui/kit/KitSheet.h"

class QAbstractButton;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class MiniDesignNotice;

// The sheet that creates or edits a saved contact: the form of sections, Save and Cancel, the
// birthday editor, and the alerts for a failed save and for discarding changes. Its screen makes the
// store; the sheet draws it and hands the input back.
class NativeContactEditor : public KitSheet {
    Q_OBJECT
public:
    explicit NativeContactEditor(ContactEditorStore& store, QWidget* parent = nullptr);

    ContactEditorStore& model() { return *model_; }
    void editBirthday();
    // Closes the sheet without Cancel's questions: the store saved or was told to go.
    void dismiss();

protected:
    void reject() override;

private:
    void buildForm();
    void sync();
    void showErrorAlert();
    void showDiscardAlert();

    ContactEditorStore* model_;
    QVBoxLayout* formHolder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* form_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QPushButton* birthday_ = nullptr;
    QPushButton* removeBirthday_ = nullptr;
    MiniDesignNotice* notice_ = nullptr;
    QWidget* noticeHolder_ = nullptr;
    bool closing_ = false;
};

} // namespace tessary
