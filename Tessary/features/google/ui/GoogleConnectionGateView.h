#pragma once

#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/features/google/GoogleGateScreen.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace tessary {

class MiniDesignAction;
class MiniDesignLoading;

// Draws the connection gate: its placeholder, its connect page, or the screen's content built
// afresh for each account and session.
class GoogleConnectionGateView : public QWidget {
    Q_OBJECT
public:
    using Content = std::function<QWidget*(const QString& token, const ServiceConnection& connection, QWidget* parent)>;

    // The view owns `screen`.
    GoogleConnectionGateView(GoogleGateScreen* screen, Content content, std::function<void()> manage,
                             QWidget* parent = nullptr);

    GoogleConnectionGate& gate() { return gate_; }
    QWidget* content() const { return content_; }
    QLabel* pageTitle() const { return title_; }
    MiniDesignAction* tryAgain() const { return tryAgain_; }
    MiniDesignAction* manage() const { return manage_; }
    QLabel* banner() const { return banner_; }

    // The check of a new appearance or session.
    void refresh();

private:
    void render();

    GoogleGateScreen& screen_;
    GoogleConnectionGate& gate_;
    Content makeContent_;
    QStackedLayout* stack_;
    MiniDesignLoading* skeleton_;
    QWidget* page_;
    QLabel* title_;
    QLabel* message_;
    MiniDesignAction* tryAgain_;
    MiniDesignAction* manage_;
    QWidget* holder_;
    QPointer<QWidget> content_;
    QString identity_;
    QLabel* banner_;
    LoadOutcomeReport report_;
};

} // namespace tessary
