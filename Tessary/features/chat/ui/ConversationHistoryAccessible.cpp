#include "Tessary/features/chat/ui/ConversationHistoryAccessible.h"

#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "Tessary/ui/kit/AccessibleRow.h"

#include <QPointer>

namespace tessary {

namespace {

// One row of the timeline; its interface is dropped when the rows change.
class RowAccessible : public AccessibleRow<ConversationHistoryView> {
public:
    using AccessibleRow::AccessibleRow;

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
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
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
    return QAccessible::accessibleInterface(view()->accessibleRowID(index, [this](int row) {
        return QAccessible::registerAccessibleInterface(new RowAccessible(view(), row));
    }));
}

int ConversationHistoryAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const RowAccessible*>(child);
    return row && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* ConversationHistoryAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* row = child(i);
        if (row && row->rect().contains(x, y))
            return row;
    }
    return nullptr;
}

void ConversationHistoryAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tessary
