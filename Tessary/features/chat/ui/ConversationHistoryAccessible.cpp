/*
 * Presents a painted list to assistive technologies as a tree of list, rows and link cards, the
 * inner ones without widgets of their own. Interfaces are built on demand: a parent's child() asks
 * the view for a cached id, and the view calls back to register a new object when it has none.
 * Rows and cards hold a guarded pointer and positions, not content, so text and rectangles are
 * read from the view at each query. The view deletes these interfaces when positions stop being
 * valid, and install() must run before a view's first interface is made.
 */
#include "Tessary/features/chat/ui/ConversationHistoryAccessible.h"

#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "Tessary/ui/kit/AccessibleRow.h"

#include <QPointer>

namespace tessary {

namespace {

// A link card inside a row: a button named by its preview's title.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardAccessible(ConversationHistoryView* list, int row, int card) : list_(list), row_(row), card_(card) { }

    // The count comes from the row's current layout, so a card that has gone makes this interface
    // invalid, and name and rectangle then come back empty.
    bool isValid() const override { return list_ && card_ < int(list_->accessibleCards(row_).size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return list_->accessibleCards(row_)[size_t(card_)].name;
    }
    QRect rect() const override { return isValid() ? list_->accessibleCards(row_)[size_t(card_)].rect : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this cast Qt finds no action interface, and the card would be announced as a
        // button that cannot be pressed.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && list_)
            list_->activateCard(row_, card_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    int row() const { return row_; }

private:
    QPointer<ConversationHistoryView> list_;
    int row_;
    int card_;
};

// One row of the timeline; its interface is dropped when the rows change. Its link cards are its children.
class RowAccessible : public AccessibleRow<ConversationHistoryView> {
public:
    using AccessibleRow::AccessibleRow;

    int childCount() const override { return list_ ? int(list_->accessibleCards(row_).size()) : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (!list_ || index < 0 || index >= childCount())
            return nullptr;
        ConversationHistoryView* view = list_.data();
        // The lambda runs only when the view holds no id for this row and card; otherwise the
        // registered object is returned again.
        return QAccessible::accessibleInterface(view->accessibleCardID(row_, index, [view](int row, int card) {
            return QAccessible::registerAccessibleInterface(new CardAccessible(view, row, card));
        }));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares pointers, which works because child() hands back the same registered object
        // while its id stays cached.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* card = child(i); card && card->rect().contains(x, y))
                return card;
        return nullptr;
    }

    bool isValid() const override { return list_ && row_ >= 0 && row_ < list_->accessibleRowCount(); }
    QString text(QAccessible::Text t) const override
    {
        if (!list_)
            return {};
        switch (t) {
        case QAccessible::Name: return list_->accessibleRowText(row_);
        case QAccessible::Description: return list_->accessibleRowHint(row_);
        default: return {};
        }
    }
    QRect rect() const override
    {
        if (!list_)
            return {};
        const QRect local = list_->rowRect(row_).toAlignedRect();
        // rowRect is in viewport coordinates with the scroll offset taken off; accessibility wants
        // screen coordinates.
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface* CardAccessible::parent() const
{
    if (!list_)
        return nullptr;
    // Goes through the list's child() rather than storing a pointer, so the parent is the row
    // interface currently registered, or a new one after a restructure.
    QAccessibleInterface* history = QAccessible::queryAccessibleInterface(list_.data());
    return history ? history->child(row_) : nullptr;
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Qt tries a widget's class name and then its base classes; null lets it go on to other
    // factories.
    if (className == QLatin1String("tessary::ConversationHistoryView") && object && object->isWidgetType())
        return new ConversationHistoryAccessible(static_cast<ConversationHistoryView*>(object));
    return nullptr;
}

} // namespace

ConversationHistoryAccessible::ConversationHistoryAccessible(ConversationHistoryView* view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

ConversationHistoryView* ConversationHistoryAccessible::view() const
{
    return static_cast<ConversationHistoryView*>(widget());
}

int ConversationHistoryAccessible::childCount() const
{
    return view()->accessibleRowCount();
}

QAccessibleInterface* ConversationHistoryAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return QAccessible::accessibleInterface(view()->accessibleRowID(
        index, [this](int row) { return QAccessible::registerAccessibleInterface(new RowAccessible(view(), row)); }));
}

int ConversationHistoryAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Reads the position from the row object, so no interfaces are created for the search. A
    // foreign or outdated interface gives -1.
    const auto* row = dynamic_cast<const RowAccessible*>(child);
    return row && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* ConversationHistoryAccessible::childAt(int x, int y) const
{
    // Rows are tried from the top and child() registers each one tried, so a point low in the list
    // builds interfaces for the rows before it.
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* row = child(i);
        if (row && row->rect().contains(x, y))
            return row;
    }
    return nullptr;
}

void ConversationHistoryAccessible::install()
{
    // A static local runs its initialiser once, however many views are constructed, so the factory
    // is not installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tessary
