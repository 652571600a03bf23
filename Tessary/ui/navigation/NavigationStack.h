#pragma once

#include "Tessary/ui/kit/KitButtons.h"
#include "TessaryCore/navigation/NavigationEntry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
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

    // A page of a screen's own shown in place over it (an invite form over the list of invites). While
    // the screen is on top, the bar's back control (shown even on the root page, unless `backHidden`)
    // and the back action run `back` instead of popping, and `trailing` stands at the bar's trailing
    // edge. Ends with `owner`, or with clearInnerPage.
    // A page with a bar of its own (a mini app's page stack) takes only the back action: this bar
    // stays as it is on the root page. Inner pages may stand one inside another's (a contact opened on a
    // connection's page): the innermost goes back first, then the one it stood in.
    struct InnerPage {
        std::function<void()> back;
        bool backHidden = false;
        QPointer<QWidget> trailing; // the bar takes it; it goes with `owner`
        bool ownBar = false;
        // Where `back` goes, named on the back control ("Back" when empty).
        QString backTo;
    };
    void setInnerPage(QWidget* owner, InnerPage page);
    void clearInnerPage(QWidget* owner);
    // A page with a bar of its own (a mini app's page stack) makes the window's one bar: while it stands on
    // the top page this stack's bar hides, and `take` is handed the item at this bar's leading edge (the
    // root page's close button, or the back control over a pushed page) to show at the leading edge of
    // its own; handed nullptr, it lets the item go. Ends with `owner`, or with clearBarOwner.
    void setBarOwner(QWidget* owner, std::function<void(QWidget* leading)> take);
    void clearBarOwner(QWidget* owner);
    // Whether the back action would do anything: a page pushed or an inner page shown.
    bool canGoBack() const;

    QWidget* rootPage() const { return root_; }
    QWidget* topPage() const;
    QWidget* bar() const { return bar_; }
    // The kit's back place: the chevron and the title of the page below ("Back" where that says nothing).
    KitTextButton* backButton() const { return back_; }
    QString title() const;
    // An item at the bar's leading edge while the root page is on top (a close button, say).
    void setRootLeadingItem(QWidget* item);
    // An item at the bar's trailing edge while the root page is on top ("Done" of a sheet).
    void setRootTrailingItem(QWidget* item);
    // A page's own items (its toolbar) at the bar's trailing edge while the page is on top. The bar takes
    // the item; it goes with `page`.
    void setTrailingItem(QWidget* page, QWidget* item);

    // The nearest stack a widget sits in, where it pushes its pages.
    static NavigationStack* of(const QObject* widget);
    // A page that only wraps a screen takes the screen's title, now and whenever it changes, so the bar
    // names the page.
    static void adoptTitle(QWidget* page, QWidget* screen);
    // A page named `title` that draws it itself (`own`, for where no bar names it): under a navigation stack
    // the stack's bar names it, and `own` stays hidden.
    static void nameInBar(QWidget* page, const QString& title, QWidget* own);

signals:
    // The user pushed or went back.
    void pathChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void truncate(qsizetype depth);
    void append(const NavigationEntry& entry);
    void syncBar();
    // The inner page of the top page, if one is shown.
    const InnerPage* innerPage() const;
    // The page's own bar on the top page, if it has one.
    QWidget* barOwner() const;
    // Lends the leading item to the bar owner on the top page, taking it back from any other first.
    void lendLeading(QWidget* owner, QWidget* item);

    PageFactory pages_;
    Bar barMode_;
    std::vector<NavigationEntry> path_; // a QList of variants trips GCC's maybe-uninitialized at -O3
    QList<QWidget*> pushed_;
    QWidget* root_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* bar_ = nullptr;
    KitTextButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* rootLeading_ = nullptr;
    QWidget* leading_ = nullptr;
    QWidget* trailing_ = nullptr;
    QWidget* rootTrailing_ = nullptr;
    struct Inner {
        QPointer<QWidget> owner;
        InnerPage page;
    };
    // In the order they were shown; an inner page ends with its owner.
    std::vector<Inner> inners_;
    // Weak: a guard ends with its widget.
    QList<std::pair<QPointer<QWidget>, std::function<bool()>>> backGuards_;
    QList<std::pair<QPointer<QWidget>, std::function<void(QWidget*)>>> barOwners_;
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> pageTrailing_;
    QPointer<QWidget> lentTo_;
    QPointer<QWidget> lent_;
};

} // namespace tessary
