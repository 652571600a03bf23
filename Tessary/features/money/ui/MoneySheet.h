#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace tessary {

// A sheet that moves or sets money. Return and Enter in one of its fields press no button the user
// did not choose: a dialog would otherwise press its first button, a preset amount that replaces the
// one typed or the Close that drops the sheet. A focused button still takes them itself. For the same
// reason no button is the dialog's default, whose look would draw a preset as chosen.
class MoneySheet : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        for (QPushButton* button : findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        QDialog::showEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

} // namespace tessary
