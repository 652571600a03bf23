#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tessary {

class NativeMiniAppSession;

// Refreshes a resident screen once each time its session is presented again: never for the first
// presentation (the screen does its own first load), once for every later one, however often the
// content is shown and hidden within it. A new presentation cancels a refresh still running, and so
// does the content going away. Outside a session it never runs.
class NativeMiniAppReopenRefresh : public QObject {
    Q_OBJECT
public:
    // The screen's refresh; it stops early when the token is cancelled.
    using Action = std::function<void(const CancellationToken& cancel)>;

    // Attaches to `content` (and lives as long as it).
    static NativeMiniAppReopenRefresh* attach(QWidget* content, Action action);

    qint64 refreshedPresentation() const { return refreshed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NativeMiniAppReopenRefresh(QWidget* content, Action action);
    ~NativeMiniAppReopenRefresh() override;
    void check();

    QWidget* content_;
    Action action_;
    QPointer<NativeMiniAppSession> session_;
    qint64 refreshed_ = 0;
    CancellationToken running_;
};

} // namespace tessary
