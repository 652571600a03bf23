#pragma once

#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/money/NativeQuickBooksStore.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tessary {

class MiniDesignAction;

// The QuickBooks screen: the connection's state from the app-wide store, the way to its connection
// page, and the accounting question handed to the chat.
class NativeQuickBooksView : public QWidget {
    Q_OBJECT
public:
    struct Links {
        std::function<void(const QuibbHandoff&)> onAsk;
        std::function<void(QWidget* over)> showConnection;
        QString assistantName = QStringLiteral("Quibb");
        // The check that a failed one offers again.
        std::function<void()> retry;
    };
    NativeQuickBooksView(NativeQuickBooksStore& store, Links links, QWidget* parent = nullptr);

    QLabel* badge() const { return badge_; }
    QLabel* message() const { return message_; }

private:
    void refresh();

    NativeQuickBooksStore& store_;
    Links links_;
    QLabel* badge_;
    QLabel* message_;
    MiniDesignAction* ask_;
    QLabel* askNote_;
    QWidget* accountBlock_;
    QLabel* account_;
    QPushButton* row_;
    QWidget* errorBlock_;
    QLabel* error_;
    QPushButton* retry_;
    LoadOutcomeReport report_;
};

} // namespace tessary
