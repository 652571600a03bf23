#pragma once

#include <QDialog>

namespace tessary {

// A sheet over the launcher or the app store holding one page (a connection page), with "Done".
// However it goes away, `finished` fires once.
class ConnectionSheet : public QDialog {
    Q_OBJECT
public:
    ConnectionSheet(const QString& title, QWidget* parent);

    // The page goes under the toolbar; none leaves the sheet empty.
    void setPage(QWidget* page);
    QWidget* page() const { return page_; }

private:
    QWidget* page_ = nullptr;
};

} // namespace tessary
