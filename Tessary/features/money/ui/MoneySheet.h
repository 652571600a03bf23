#pragma once

#include "Tessary/ui/kit/KitSheet.h"

namespace tessary {

// A sheet of the money screens (moving or setting money, choosing a month or filters), in the kit's
// sheet.
//
// A sheet that moves or sets money (`returnPressesNothing`) also keeps Return and Enter in one of
// its fields from pressing a button the user did not choose: a dialog would otherwise press its
// first button, a preset amount that replaces the one typed. A focused button still takes them
// itself. For the same reason no button is its default, whose look would draw a preset as chosen.
class MoneySheet : public KitSheet {
    Q_OBJECT
public:
    explicit MoneySheet(QWidget* parent = nullptr, bool returnPressesNothing = true, QSize most = QSize(460, 720));

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool returnPressesNothing_;
};

} // namespace tessary
