#pragma once

#include <QAccessibleWidget>

namespace tessary {

class ConversationHistoryView;

// The painted timeline as assistive technologies read it: a list whose items are its rows, each
// named by what it says.
class ConversationHistoryAccessible : public QAccessibleWidget {
public:
    explicit ConversationHistoryAccessible(ConversationHistoryView* view);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Installs the factory that gives every history view this interface.
    static void install();

private:
    ConversationHistoryView* view() const;
};

} // namespace tessary
