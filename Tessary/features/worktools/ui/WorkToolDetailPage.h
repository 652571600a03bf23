#pragma once

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/features/worktools/ui/WorkToolStack.h"
#include "TessaryCore/base/CancellationToken.h"

class QVBoxLayout;

namespace tessary {

// A detail screen: it reads its entry on every appearance, again after "Try again" (or "Refresh
// issue") and after an account change, under a task keyed by the token and a revision; its page is
// rebuilt at the next turn after a change, never while the screen is being torn down.
class WorkToolDetailPage : public WorkToolPage {
    Q_OBJECT
public:
    explicit WorkToolDetailPage(WorkToolsSession& session, QWidget* parent = nullptr);

    // Raises the revision: the read starts again.
    void retry();

protected:
    // Starts the read for the session's token; `cancel` fires when the key changes or the screen goes.
    virtual void startLoad(const QString& token, CancellationToken cancel) = 0;
    // Fills the page's column from what the screen holds.
    virtual void build(QVBoxLayout* column) = 0;
    // Asks for the page to be built again.
    void render();

    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;

    WorkToolsSession& session_;

private:
    void rebuild();

    int revision_ = 0;
    bool rebuildPending_ = false;
    QWidget* content_ = nullptr;
};

} // namespace tessary
