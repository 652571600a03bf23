#include "Tessary/features/chat/ui/ConversationHistoryAccessible.h"

#include "Tessary/features/chat/ui/ConversationHistoryView.h"

#include <QPointer>

namespace tessary {

namespace {

// One row of the timeline; its interface is dropped when the rows change.
class RowAccessible : public QAccessibleInterface {
public:
    RowAccessible(ConversationHistoryView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return view_ && row_ >= 0 && row_ < view_->accessibleRowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!view_)
            return {};
        switch (t) {
        case QAccessible::Name: return view_->accessibleRowText(row_);
        case QAccessible::Description: return view_->accessibleRowHint(row_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!view_)
            return {};
        const QRect local = view_->rowRect(row_).toAlignedRect();
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    int row() const { return row_; }

private:
    QPointer<ConversationHistoryView> view_;
    int row_;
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
