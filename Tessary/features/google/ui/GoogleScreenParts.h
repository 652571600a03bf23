#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"

#include <QObject>
#include <QStackedWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QVBoxLayout;
class QScrollBar;

namespace tessary {

// The desktop's "the scene became active": the application coming back to the foreground. One
// shared object follows the application's state; tests drive it through announce().
class ApplicationForeground : public QObject {
    Q_OBJECT
public:
    static ApplicationForeground& shared();
    // Announces a new application state; only a change into the active state counts.
    void announce(Qt::ApplicationState state);
    // Whether the application's own state changes are announced (tests announce their own).
    void followApplication(bool follow);

signals:
    void activated();

private:
    ApplicationForeground();
    Qt::ApplicationState state_;
};

// A page of a Google screen that reads through `read`, titled `title` in the stack bar.
class GoogleReadPage : public MiniAppPage {
    Q_OBJECT
public:
    GoogleReadPage(MiniAppRead* read, QString title, QWidget* parent = nullptr);
    QString title() const override { return title_; }
    QWidget* barItem() override { return barItem_; }
    // The page keeps `item`.
    void setBarItem(QWidget* item);

private:
    QString title_;
    QWidget* barItem_ = nullptr;
};

// Runs `action` whenever the application returns to the foreground while `screen` is on screen.
void onForeground(QWidget* screen, std::function<void()> action);

// The layout of a list page's content, in the list's readable column with the page's margins; what is
// added to it moves into the column.
QVBoxLayout* listColumnLayout(QWidget* page);
// A list drawn on the page's own background: no frame, no fill of its own.
void onPage(QAbstractScrollArea* list);

// Whether a list's end is in view, so its next page should load.
bool atEnd(const QScrollBar* bar);

} // namespace tessary
