#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tessary {

// A page of a work-tool mini app: its title, whether the back control may show, and what it does
// when the mini app is shown again.
class WorkToolPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual QString title() const = 0;
    // False while the page must not be left (a status change in flight).
    virtual bool allowsBack() const { return true; }
    // The mini app was put away and is shown again.
    virtual void reopened() {}

signals:
    void barChanged();
};

// The navigation stack of one work-tool mini app: the first screen with pages pushed over it, under
// a bar with the back control, the title and, on the first screen, the link to the connection page.
class WorkToolStack : public QWidget {
    Q_OBJECT
public:
    // `manage` builds the connection page; `manageLabel` is its accessible name.
    WorkToolStack(WorkToolPage* root, QString manageLabel, std::function<QWidget*(QWidget*)> manage,
                  QWidget* parent = nullptr);

    void push(QWidget* page);
    void pop();
    QWidget* top() const;
    int depth() const;
    QPushButton* backButton() const { return back_; }
    QToolButton* manageButton() const { return manage_; }
    QString title() const;
    void openConnectionPage();

    // The nearest stack of a widget.
    static WorkToolStack* of(const QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncBar();

    QStackedWidget* pages_;
    QPushButton* back_;
    QLabel* title_;
    QToolButton* manage_;
    std::function<QWidget*(QWidget*)> makeManage_;
    bool wasHidden_ = false;
};

} // namespace tessary
