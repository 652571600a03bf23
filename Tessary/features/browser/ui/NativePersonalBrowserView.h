#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"

class QLineEdit;
class QPushButton;

namespace tessary {

class MiniDesignLabel;
class PersonalBrowserScreen;
class PersonalBrowserStore;
class ProgressSpinner;

// The page on which the user opens a website in the account's shared browser and takes control
// of it in the live browser sheet. It draws its screen's store and hands the address and the
// buttons back to the screen.
class NativePersonalBrowserView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativePersonalBrowserView(PersonalBrowserScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Browser"); }
    PersonalBrowserScreen& screen() const { return screen_; }
    PersonalBrowserStore& store() const;

    QLineEdit* addressField() const { return address_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* sharedButton() const { return shared_; }
    MiniDesignLabel* errorLabel() const { return error_; }
    MiniDesignLabel* warningLabel() const { return warning_; }
    MiniDesignLabel* footnoteLabel() const { return footnote_; }
    QWidget* sheet() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    PersonalBrowserScreen& screen_;
    QLineEdit* address_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* shared_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
    MiniDesignLabel* warning_ = nullptr;
    MiniDesignLabel* footnote_ = nullptr;
};

} // namespace tessary
