#pragma once

#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"

class QScrollArea;
class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;

// A mini-app page whose content scrolls: a column in the readable width of its kind, over the
// page's own background. Neither the scroll view nor the content behind the column fills with the
// palette's window colour.
class MiniAppScrollPage : public MiniAppPage {
    Q_OBJECT
public:
    explicit MiniAppScrollPage(MiniDesignPageLayout layout, MiniAppRead* read = nullptr, QWidget* parent = nullptr);

    // Where the page's content goes, top to bottom.
    QVBoxLayout* column() const;
    QScrollArea* scrollArea() const;
    // A bar pinned under the scrolling content.
    void setBottomBar(QWidget* bar);
    // Starts the content over, scrolled to its top: the page built again from what it now holds.
    void clearContent();

private:
    MiniAppDetailPage* page_;
};

} // namespace tessary
