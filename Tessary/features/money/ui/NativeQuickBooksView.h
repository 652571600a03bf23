#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/money/QuickBooksStore.h"

#include <functional>

class QLabel;
class QPushButton;

namespace tessary {

class KitRowButton;
class MiniDesignAction;
class MiniDesignLabel;

// The QuickBooks screen: the connection's state from the app-wide store, the way to its connection
// page, and the accounting question handed to the chat. It checks the status each time it shows;
// "Try again" checks it again.
class NativeQuickBooksView : public MiniAppPage {
    Q_OBJECT
public:
    struct Links {
        std::function<void(const QuibbHandoff&)> onAsk;
        std::function<void(QWidget* over)> showConnection;
        QString assistantName = QStringLiteral("Quibb");
    };
    // `read` checks the status; it must outlive the page.
    NativeQuickBooksView(QuickBooksStore& store, Links links, MiniAppRead* read = nullptr, QWidget* parent = nullptr);

    QString title() const override;

    QLabel* badge() const { return badge_; }
    QLabel* message() const { return message_; }

private:
    void render();

    QuickBooksStore& store_;
    Links links_;
    QLabel* badge_;
    QLabel* message_;
    MiniDesignAction* ask_;
    QLabel* askNote_;
    QWidget* accountBlock_;
    QLabel* account_;
    KitRowButton* row_;
    MiniDesignLabel* rowTitle_;
    MiniDesignLabel* rowSubtitle_;
    QWidget* errorBlock_;
    QLabel* error_;
    QPushButton* retry_;
    LoadOutcomeReport report_;
};

} // namespace tessary
