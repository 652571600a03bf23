#pragma once

#include "Tessary/features/worktools/WorkToolScreen.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"

class QVBoxLayout;

namespace tessary {

// The page of one entry: a scrolling reader column, built again from what its screen holds at the
// next turn after a change, never while the page is being torn down.
class WorkToolDetailPage : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit WorkToolDetailPage(WorkToolEntryScreen& screen, QWidget* parent = nullptr);

    // "Try again": the read starts again.
    void retry() { entry_.retry(); }

protected:
    // Fills the page's column from what the screen holds.
    virtual void build(QVBoxLayout* column) = 0;
    // Asks for the page to be built again.
    void render();

private:
    void rebuild();

    WorkToolEntryScreen& entry_;
    bool rebuildPending_ = false;
};

} // namespace tessary
