#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/support/PageColumnLook.h"

#include <QAbstractButton>
#include <QLabel>

#include <cstdlib>

#include <gtest/gtest.h>

namespace tessary::test {

// The intro of a part of the assistant not set up yet, as every such page shows it in a page `page` wide:
// the title in the one title face, the action across the page's column inside its padding, and the approval line on one line
// beside its shield.
inline void expectOneIntro(const QWidget& page, const QString& title, const QString& action, const QString& approval)
{
    const QLabel* titleView = nullptr;
    const QLabel* approvalView = nullptr;
    const QAbstractButton* actionView = nullptr;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&page))
            continue;
        if (label->text() == title)
            titleView = label;
        if (label->text() == approval)
            approvalView = label;
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&page) && button->text() == action)
            actionView = button;
    ASSERT_TRUE(titleView && approvalView && actionView);
    EXPECT_EQ(titleView->font().pointSizeF(),
              MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold).pointSizeF());
    // Across the page's column, inside its padding, centred in the page.
    const QRect column = shownColumn(&page);
    const QRect at(actionView->mapTo(&page, QPoint()), actionView->size());
    EXPECT_TRUE(at.left() >= column.left() && at.right() <= column.right())
        << at.left() << ".." << at.right() << " in " << column.left() << ".." << column.right();
    EXPECT_GE(at.width(), column.width() - 2 * 24);
    EXPECT_LE(std::abs(at.left() - (page.width() - at.right() - 1)), 1);
    EXPECT_LT(approvalView->height(), 2 * approvalView->fontMetrics().height()) << "one line";
    bool shield = false;
    for (const QLabel* label :
         approvalView->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        shield = shield
                 || (label != approvalView && !label->pixmap().isNull() && label->isVisibleTo(&page)
                     && label->geometry().right() < approvalView->geometry().left()
                     && std::abs(label->geometry().center().y() - approvalView->geometry().center().y()) <= 2);
    EXPECT_TRUE(shield) << "the shield beside the line";
}

} // namespace tessary::test
