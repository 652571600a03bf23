#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QStackedWidget;

namespace tessary {

class KitTextButton;
class MiniDesignLabel;

// The pages of a mini app: the first page with pages pushed over it, under a bar with the back control,
// the top page's title and the top page's own trailing item. Pages below the top stay as they were
// left; going back discards the top page.
class MiniAppPageStack : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `root`.
    MiniAppPageStack(QWidget* root, QString title, QWidget* parent = nullptr);

    // `trailing` sits at the bar's trailing edge while the page is on top; the stack takes it.
    void push(QWidget* page, QString title, QWidget* trailing = nullptr);
    void pop();
    // Goes back until `page` is on top (nothing when it is not on the stack).
    void popTo(QWidget* page);
    void setTitle(QWidget* page, const QString& title);
    // An item at the bar's leading edge while the first page is on top (a sheet's "Cancel"); the stack takes it.
    void setRootLeading(QWidget* item);

    QWidget* top() const;
    QWidget* root() const;
    int depth() const { return int(entries_.size()); }
    KitTextButton* backButton() const { return back_; }
    MiniDesignLabel* titleView() const { return title_; }

    // The nearest stack a widget sits in, where it pushes its pages.
    static MiniAppPageStack* of(const QWidget* widget);

signals:
    // The page on top changed: pushed, or back.
    void topChanged();

private:
    struct Entry {
        QPointer<QWidget> page;
        QString title;
        QPointer<QWidget> trailing;
    };
    void syncBar();

    std::vector<Entry> entries_;
    QStackedWidget* pages_;
    QHBoxLayout* bar_;
    KitTextButton* back_;
    MiniDesignLabel* title_;
    QWidget* trailingSlot_;
    QPointer<QWidget> rootLeading_;
};

} // namespace tessary
