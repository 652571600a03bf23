#pragma once

#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "TessaryCore/contacts/NativeContactEditorModel.h"

#include <QDialog>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class MiniDesignNotice;

// The sheet that creates or edits a saved contact: the form of sections, Save and Cancel, the
// birthday editor, and the alerts for a failed save and for discarding changes.
class NativeContactEditor : public QDialog {
    Q_OBJECT
public:
    NativeContactEditor(NativeContactsServices services, QString token, std::optional<NativeContact> existing,
                        std::function<void(const NativeContact&)> onSaved, QWidget* parent = nullptr);

    NativeContactEditorModel& model() { return *model_; }
    void editBirthday();

protected:
    void reject() override;

private:
    void buildForm();
    void sync();
    void showErrorAlert();
    void showDiscardAlert();

    NativeContactsServices services_;
    NativeContactEditorModel* model_;
    QVBoxLayout* formHolder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* form_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* birthday_ = nullptr;
    QPushButton* removeBirthday_ = nullptr;
    MiniDesignNotice* notice_ = nullptr;
    QWidget* noticeHolder_ = nullptr;
    bool closing_ = false;
};

} // namespace tessary
