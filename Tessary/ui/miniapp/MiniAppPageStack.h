#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;

namespace tessary {

class KitSheet;
class KitTextButton;
class NavigationStack;
class MiniDesignLabel;

// The pages of a mini app: the first page with pages pushed over it, under a bar with the back
// control, the top page's title and the top page's own trailing item. Pages below the top stay as
// they were left; going back discards the top page. A MiniAppPage names itself and its bar item, and
// keeps the back control away while it must not be left. Escape and the back action go back one page;
// on the first page they are not taken, so the mini app closes as usual. A sheet is a page over the
// others whose dismissal runs once however it goes; the page it covered reads its key again as it
// shows, which is the one read a closing sheet brings. Put away and shown again, the stack refreshes
// a first page that reads.
class MiniAppPageStack : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `root`.
    MiniAppPageStack(QWidget* root, QString title, QWidget* parent = nullptr);
    explicit MiniAppPageStack(MiniAppPage* root, QWidget* parent = nullptr);
    ~MiniAppPageStack() override;

    // `trailing` sits at the bar's trailing edge while the page is on top; the stack takes it.
    void push(QWidget* page, QString title, QWidget* trailing = nullptr);
    void push(MiniAppPage* page);
    // Back one page, unless the top page must not be left.
    void pop();
    // The back place, Escape and the window's back action: the top page may answer it itself (its
    // Cancel); else back one page.
    void goBack();
    // Goes back until `page` is on top (nothing when it is not on the stack).
    void popTo(QWidget* page);
    void setTitle(QWidget* page, const QString& title);
    // How the back place reads over pages that do not say (a mini app's own name in its accent);
    // none: the chevron and the title of the page below ("Back" when it is the top page's own title).
    void setBackPlace(std::optional<MiniAppBackPlace> place);
    // Whether `page` is on the stack.
    bool holds(const QWidget* page) const;
    // An item at the bar's leading edge while the first page is on top (a sheet's "Cancel"); the stack takes it.
    // Inside a window's navigation stack the stack's bar is the window's one bar: that stack's close
    // button (or its back control, over a pushed page) stands there instead, lent.
    void setRootLeading(QWidget* item);
    // The "…" at the bar's trailing edge on the first page, named `label`: it pushes the page `make`
    // builds (the connection page).
    void setManageLink(const QString& label, std::function<QWidget*(QWidget* parent)> make);
    void openManagePage();

    // Shows `sheet` over the current page; `dismissed` runs once it goes, however it goes. It settles
    // state only: the page below reads what it needs when it shows. A sheet page with a bar item of its
    // own (its "Done") has no back place beside it; Escape still takes it away.
    void presentSheet(QWidget* sheet, std::function<void()> dismissed);
    // Takes the sheet away without its dismissal (a new account).
    void dropSheet();
    QWidget* sheet() const { return sheet_; }

    QWidget* top() const;
    QWidget* root() const;
    int depth() const { return int(entries_.size()); }
    QString title() const;
    KitTextButton* backButton() const { return back_; }
    MiniDesignLabel* titleView() const { return title_; }
    QToolButton* manageButton() const { return manage_; }

    // The nearest stack a widget sits in, where it pushes its pages.
    static MiniAppPageStack* of(const QWidget* widget);
    // Opens `page` where no stack holds the widget asking (the settings): in a kit sheet over `over`'s
    // window whose bar is a new stack's, "Done" at its leading edge until a page is pushed. The sheet
    // goes once closed.
    static KitSheet* openInSheet(QWidget* page, const QString& title, QWidget* over);

signals:
    // The page on top changed: pushed, or back.
    void topChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> page;
        QString title;
        QPointer<QWidget> trailing; // the stack's; a MiniAppPage keeps its own
    };
    MiniAppPageStack(QWidget* parent);
    void setRoot(QWidget* root, QString title);
    void pushEntry(Entry entry);
    void removeTop();
    bool canGoBack() const;
    // The stack whose page this one stands in, within the same window (none: this bar is the one shown).
    MiniAppPageStack* outer() const;
    // The stack standing in the top page, whose pages this bar shows.
    MiniAppPageStack* innerStack() const;
    // The innermost stack of those that has a page to go back from; this one when none has.
    MiniAppPageStack* backStack();
    // The first page when it is alone on the stack and has a place of its own to go back from.
    MiniAppPage* rootBack() const;
    // The top page's title and item, and the back action of the window's navigation.
    void syncBar();
    // The window's navigation stack lends its leading item (nullptr: takes it back).
    void lendLeading(QWidget* item);
    // The leading and trailing items stand in boxes of one width, so the title stays in the bar's middle.
    void centreTitle();

    std::vector<Entry> entries_;
    QStackedWidget* pages_;
    QWidget* barBox_;
    QHBoxLayout* bar_;
    QWidget* leadingBox_;
    QWidget* trailingBox_;
    KitTextButton* back_;
    MiniDesignLabel* title_;
    QWidget* trailingSlot_;
    QPointer<QWidget> rootLeading_;
    QPointer<QWidget> lent_;
    // The window's navigation stack this bar stands in for; a plain pointer to an object, read through a
    // cast, since the stack may be going while this one goes.
    QPointer<QObject> host_;
    std::optional<MiniAppBackPlace> backPlace_;
    QToolButton* manage_ = nullptr;
    std::function<QWidget*(QWidget*)> makeManage_;
    QPointer<QWidget> shownTrailing_;
    QPointer<QWidget> trailingOwner_; // the page whose own item is shown
    QWidget* sheet_ = nullptr;
    std::function<void()> dismissed_;
    bool putAway_ = false;
};

} // namespace tessary
