#pragma once

#include "TessaryCore/navigation/NavigationEntry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tessary {

// A root page with pages pushed over it, under a bar holding the back control and the top page's title.
// Pages below the top stay alive, so going back shows them as they were left.
class NavigationStack : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const NavigationEntry&, QWidget* parent)>;
    enum class Bar { always, whilePushed };

    // Takes ownership of `root`.
    NavigationStack(QWidget* root, PageFactory pages, Bar bar, QWidget* parent = nullptr);

    QList<NavigationEntry> path() const { return QList<NavigationEntry>(path_.cbegin(), path_.cend()); }
    // Keeps the pages of the part both paths share and builds the rest; announces nothing.
    void setPath(const QList<NavigationEntry>& path);
    void push(const NavigationEntry& entry);
    void pop();
    // What the back control does: asks the top page's guard first, then pops.
    void goBack();
    // A page (or a widget on it) with unsaved edits decides whether the back control may leave it;
    // false keeps it. The guard goes with the widget.
    void setBackGuard(QWidget* page, std::function<bool()> allowsBack);

    QWidget* rootPage() const { return root_; }
    QWidget* topPage() const;
    QWidget* bar() const { return bar_; }
    QPushButton* backButton() const { return back_; }
    QString title() const;
    // An item at the bar's leading edge while the root page is on top (a close button, say).
    void setRootLeadingItem(QWidget* item);

    // The nearest stack a widget sits in, where it pushes its pages.
    static NavigationStack* of(const QObject* widget);
    // A page that only wraps a screen takes the screen's title, now and whenever it changes, so the bar
    // names the page.
    static void adoptTitle(QWidget* page, QWidget* screen);

signals:
    // The user pushed or went back.
    void pathChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void truncate(qsizetype depth);
    void append(const NavigationEntry& entry);
    void syncBar();

    PageFactory pages_;
    Bar barMode_;
    std::vector<NavigationEntry> path_; // a QList of variants trips GCC's maybe-uninitialized at -O3
    QList<QWidget*> pushed_;
    QWidget* root_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* bar_ = nullptr;
    QPushButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* rootLeading_ = nullptr;
    // Weak: a guard ends with its widget.
    QList<std::pair<QPointer<QWidget>, std::function<bool()>>> backGuards_;
};

} // namespace tessary
