#pragma once

#include "Tessary/ui/kit/KitSheet.h"

namespace tessary {

// A sheet over the launcher or the app store holding one page (a connection page), with "Done".
// However it goes away, `finished` fires once.
class ConnectionSheet : public KitSheet {
    Q_OBJECT
public:
    ConnectionSheet(const QString& title, QWidget* parent);

    // The page goes under the bar and scrolls itself; none leaves the sheet empty.
    void setPage(QWidget* page);
    QWidget* page() const { return page_; }

private:
    QWidget* page_ = nullptr;
};

} // namespace tessary
