/*
 * Keeps a stack of pages under one bar, with at most one of them marked as a sheet. The last page
 * is the current one, and every push or removal ends by refreshing the bar and placing the focus.
 * While a sheet comes or goes, a moving flag keeps NotesPage from reporting that pages appeared or
 * disappeared. A sheet closed through pop runs its dismissed callback, whereas one taken away by
 * dropSheet does not, so callers of dropSheet must settle their own state.
 */
#include "Tessary/features/notes/ui/NotesStack.h"

#include "Tessary/ui/miniapp/MiniAppStackBar.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

void NotesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page outside any stack still reports its appearance; only a moving sheet suppresses it.
    if (NotesStack* stack = NotesStack::of(this); !stack || !stack->sheetMoving())
        appeared();
}

void NotesPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (NotesStack* stack = NotesStack::of(this); !stack || !stack->sheetMoving())
        disappeared();
}

NotesStack::NotesStack(NotesPage* root, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const MiniAppStackBar bar(this);
    barLayout_ = bar.layout;
    back_ = bar.back;
    title_ = bar.title;
    title_->setAccessibleName(tr("Title"));
    layout->addWidget(bar.bar);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);
    connect(back_, &QPushButton::clicked, this, &NotesStack::goBack);
    root->setParent(pages_);
    pages_->addWidget(root);
    connect(root, &NotesPage::barChanged, this, &NotesStack::syncBar);
    syncBar();
}

NotesStack* NotesStack::of(const QWidget* widget)
{
    // The search begins at the parent, so a stack passed in finds the one around it, not itself.
    for (QObject* o = widget ? widget->parent() : nullptr; o; o = o->parent())
        if (auto* stack = qobject_cast<NotesStack*>(o))
            return stack;
    return nullptr;
}

void NotesStack::push(QWidget* page)
{
    if (!page)
        return;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    if (auto* p = qobject_cast<NotesPage*>(page))
        connect(p, &NotesPage::barChanged, this, &NotesStack::syncBar);
    syncBar();
    keepFocus();
}

void NotesStack::remove(QWidget* page)
{
    pages_->removeWidget(page);
    page->hide();
    // Deletion waits for the event loop because the removal may have been started by the page
    // itself, as when the connection sheet's callback calls pop. It also keeps the page alive
    // while syncBar swaps out its bar item.
    page->deleteLater();
    pages_->setCurrentIndex(pages_->count() - 1);
    syncBar();
    keepFocus();
}

bool NotesStack::canGoBack() const
{
    if (depth() > 1)
        return true;
    // At the first place the root decides, since it may have places of its own to step back
    // through.
    auto* root = qobject_cast<NotesPage*>(top());
    return root && root->canGoBack();
}

void NotesStack::goBack()
{
    if (depth() > 1) {
        pop();
    } else if (auto* root = qobject_cast<NotesPage*>(top()); root && root->canGoBack()) {
        root->goBack();
        keepFocus();
    }
}

void NotesStack::keyPressEvent(QKeyEvent* event)
{
    // Escape goes back one place; at the first place it is the mini app's own.
    if (event->matches(QKeySequence::Cancel) && canGoBack()) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotesStack::keepFocus()
{
    QWidget* page = top();
    const QWidget* focus = QApplication::focusWidget();
    // Focus already on a visible widget inside the stack is left alone, and a hidden stack takes
    // none. Focus left on a covered page counts as lost and moves to the top page.
    if (!page || !isVisible() || (focus && isAncestorOf(focus) && focus->isVisible()))
        return;
    page->setFocus(Qt::OtherFocusReason);
}

void NotesStack::pop()
{
    if (pages_->count() < 2)
        return;
    QWidget* page = top();
    if (page == sheet_) {
        sheet_ = nullptr;
        {
            // The scope ends before the callback runs, so pages the callback pushes report their
            // appearance normally.
            const QScopedValueRollback moving(sheetMoving_, true);
            remove(page);
        }
        // The member is emptied before the call, so a callback that presents another sheet can
        // store a new one without losing it.
        if (auto dismissed = std::exchange(dismissed_, {}))
            dismissed();
        return;
    }
    remove(page);
}

void NotesStack::presentSheet(QWidget* sheet, std::function<void()> dismissed)
{
    if (!sheet)
        return;
    // Any earlier sheet goes first, without its callback. It has to precede the two assignments,
    // which dropSheet would otherwise clear.
    dropSheet();
    sheet_ = sheet;
    dismissed_ = std::move(dismissed);
    const QScopedValueRollback moving(sheetMoving_, true);
    push(sheet);
}

void NotesStack::dropSheet()
{
    if (!sheet_)
        return;
    dismissed_ = {};
    QWidget* sheet = std::exchange(sheet_, nullptr);
    const QScopedValueRollback moving(sheetMoving_, true);
    // Removes the sheet wherever it stands; pages pushed over it stay.
    remove(sheet);
}

QWidget* NotesStack::top() const
{
    return pages_->currentWidget();
}

int NotesStack::depth() const
{
    return pages_->count();
}

QString NotesStack::title() const
{
    return title_->text();
}

void NotesStack::syncBar()
{
    auto* page = qobject_cast<NotesPage*>(top());
    title_->setText(page ? page->title() : QString());
    back_->setVisible(canGoBack());
    QWidget* item = page ? page->barItem() : nullptr;
    // An unchanged item is left in place. An old one is hidden explicitly, because taking a widget
    // out of a layout neither hides nor deletes it.
    if (item != item_) {
        if (item_) {
            item_->hide();
            barLayout_->removeWidget(item_);
        }
        item_ = item;
        if (item_) {
            barLayout_->addWidget(item_);
            item_->show();
        }
    }
}

void presentConnectionSheet(QWidget* page, NativeMiniAppPresentation<bool>& flag, const QString& provider,
                            std::function<void()> dismissed)
{
    NotesStack* stack = NotesStack::of(page);
    // The stack is tested first, so the flag is not raised when there is nowhere to show the
    // sheet. Nothing here lowers it again; that is left to the dismissed callback.
    if (!stack || !flag.set(true))
        return;
    // The sheet's callback holds a guarded pointer, which turns null if the stack is destroyed
    // first.
    const QPointer<NotesStack> owner(stack);
    auto* sheet = new NativeNotesConnectionSheet(provider, [owner] {
        if (owner)
            owner->pop();
    });
    stack->presentSheet(sheet, std::move(dismissed));
}

void startOverForAccount(QWidget* page, QLineEdit* search, NativeMiniAppPresentation<bool>& flag)
{
    {
        const QSignalBlocker quiet(search);
        search->clear();
    }
    // Lowered by hand because dropSheet discards the callback that would have done it.
    flag.set(false);
    if (NotesStack* stack = NotesStack::of(page))
        stack->dropSheet();
}

} // namespace tessary
