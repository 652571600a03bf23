/*
 * Sets up a 560 by 640 sheet around one page. A null page is recorded but leaves the sheet's
 * content untouched.
 */
#include "Tessary/features/connections/ui/ConnectionSheet.h"

#include "Tessary/ui/kit/KitButtons.h"

namespace tessary {

ConnectionSheet::ConnectionSheet(const QString& title, QWidget* parent) : KitSheet(parent, QSize(560, 640))
{
    setWindowTitle(title);
    setWayOut(QStringLiteral("Done"));
    wayOut()->setObjectName(QStringLiteral("sheet-done"));
}

void ConnectionSheet::setPage(QWidget* page)
{
    page_ = page;
    if (page)
        setContent(page, Content::fills);
}

} // namespace tessary
