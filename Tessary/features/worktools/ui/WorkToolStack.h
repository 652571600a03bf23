#pragma once

#include "TessaryCore/base/KeyedTask.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tessary {

// A page of a work-tool mini app: its title, whether the back control may show, and the read of
// what it shows. While the page is visible the read follows its key: a new key cancels the read in
// flight and starts another; hiding the page cancels its reads, and showing it reads the key anew.
class WorkToolPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual QString title() const = 0;
    // False while the page must not be left (a status change in flight).
    virtual bool allowsBack() const { return true; }
    // Reads the first page again whatever is loaded: the refresh key, the mini app shown again.
    void refresh() { read(true, {}); }

signals:
    void barChanged();

protected:
    // What the page reads now: the account and the filters it shows.
    virtual QString readKey() const = 0;
    // Starts the read of the first page. A keyed read (`again` false) may keep what is loaded for
    // the key and stops when `cancel` fires; a read again has no token.
    virtual void read(bool again, CancellationToken cancel) = 0;
    // Moves the read to the current key while the page is visible.
    void runKeyed();
    // The token for reading the page after `cursor`; it fires when the page hides or another page is read.
    CancellationToken pageToken(const QString& cursor);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KeyedTask task_;
    KeyedTask paging_;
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
