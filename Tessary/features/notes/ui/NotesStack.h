#pragma once

#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;
class QLineEdit;

namespace tessary {

// A page of a notes mini app: its title and the control it puts at the bar's trailing edge.
class NotesPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual QString title() const = 0;
    // Shown at the bar's trailing edge while the page is on top; none by default.
    virtual QWidget* barItem() { return nullptr; }
    // A first page with a place of its own to go back from (a collection it opened) says so, and
    // goes back there; it tells of a change with barChanged().
    virtual bool canGoBack() const { return false; }
    virtual void goBack() { }

signals:
    void barChanged();

protected:
    // The page came on screen, or left it. A sheet rising over the page or going is neither: the page
    // stays where it was under it, and what its sheet's dismissal loads is all that loads.
    virtual void appeared() { }
    virtual void disappeared() { }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// The navigation stack of one notes mini app: the first screen with pages pushed over it, under a
// bar with the back control, the title and the top page's own control. A connection sheet is a
// page of its own whose "Done" (or the back control) dismisses it.
class NotesStack : public QWidget {
    Q_OBJECT
public:
    explicit NotesStack(NotesPage* root, QWidget* parent = nullptr);

    void push(QWidget* page);
    void pop();
    // Back one place, as the back control and Escape go: the sheet, the page on top, or the first
    // page's own place.
    bool canGoBack() const;
    void goBack();
    QWidget* top() const;
    int depth() const;
    QString title() const;
    QPushButton* backButton() const { return back_; }

    // Shows `sheet` over the current page; `dismissed` runs once it goes, however it goes.
    void presentSheet(QWidget* sheet, std::function<void()> dismissed);
    // Takes the sheet away without its dismissal (a new account).
    void dropSheet();
    QWidget* sheet() const { return sheet_; }
    // True while a sheet rises or goes.
    bool sheetMoving() const { return sheetMoving_; }

    // The nearest stack of a widget.
    static NotesStack* of(const QWidget* widget);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void syncBar();
    void remove(QWidget* page);
    // The page on top takes the focus when the control that held it went with the page before, so
    // keys keep reaching this stack.
    void keepFocus();

    QStackedWidget* pages_;
    QPushButton* back_;
    QLabel* title_;
    QHBoxLayout* barLayout_;
    QWidget* item_ = nullptr;
    QWidget* sheet_ = nullptr;
    bool sheetMoving_ = false;
    std::function<void()> dismissed_;
};

// Shows the provider's connection page as a sheet of the page's stack, unless `flag` says one is up.
void presentConnectionSheet(QWidget* page, NativeMiniAppPresentation<bool>& flag, const QString& provider,
                            std::function<void()> dismissed);
// A first screen starting over for another account: its search emptied quietly and its sheet gone.
void startOverForAccount(QWidget* page, QLineEdit* search, NativeMiniAppPresentation<bool>& flag);

} // namespace tessary
