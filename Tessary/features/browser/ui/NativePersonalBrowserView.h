#pragma once

#include "Tessary/features/browser/NativePersonalBrowserModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace tessary {

class AppState;
class MiniDesignLabel;
class ProgressSpinner;

// The screen on which the user opens a website in the account's shared browser and takes
// control of it in the live browser sheet.
class NativePersonalBrowserView : public QWidget {
    Q_OBJECT
public:
    // Presents the live browser sheet for a browser over the window of `anchor`; the returned
    // widget deletes itself when the sheet is dismissed.
    using SheetPresenter = std::function<QWidget*(QWidget* anchor, const QString& browserID)>;

    NativePersonalBrowserView(PersonalBrowserClient& client, AppState* appState, SheetPresenter sheets,
                              QWidget* parent = nullptr);

    NativePersonalBrowserModel& model() const { return *model_; }
    void setPresented(std::function<bool()> presented) { model_->presented = std::move(presented); }

    QLineEdit* addressField() const { return address_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* sharedButton() const { return shared_; }
    MiniDesignLabel* errorLabel() const { return error_; }
    MiniDesignLabel* warningLabel() const { return warning_; }
    MiniDesignLabel* footnoteLabel() const { return footnote_; }
    QWidget* sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    NativePersonalBrowserModel* model_ = nullptr;
    QPointer<AppState> appState_;
    SheetPresenter sheets_;
    QLineEdit* address_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* shared_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
    MiniDesignLabel* warning_ = nullptr;
    MiniDesignLabel* footnote_ = nullptr;
    QPointer<QWidget> sheet_;
    std::optional<QString> sheetFor_;
    bool looked_ = false;
};

} // namespace tessary
