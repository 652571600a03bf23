#pragma once

#include <QWidget>

#include <functional>

namespace tessary {

class MiniDesignAction;
class MiniDesignLabel;

// The card of a load that failed and can be tried again: an error badge, a title, an explanation
// and "Try Again". Keeps no state; the screen decides the texts and what retrying does.
class ErrorStateView : public QWidget {
    Q_OBJECT
public:
    ErrorStateView(const QString& title, const QString& message, std::function<void()> onRetry,
                   QWidget* parent = nullptr);

    MiniDesignLabel* titleView() const { return title_; }
    MiniDesignLabel* messageView() const { return message_; }
    MiniDesignAction* retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniDesignLabel* title_;
    MiniDesignLabel* message_;
    MiniDesignAction* retry_;
};

} // namespace tessary
