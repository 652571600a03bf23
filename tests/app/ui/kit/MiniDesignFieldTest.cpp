/*
 * Checks how a field chooses between its boxed look, a form row and a stacked form row. The rule
 * is tested first as a pure function of editing and text size, then on shown widgets, where
 * standing inside an editor page is what turns the form look on.
 */
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignEditorPage.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;

TEST(MiniDesignField, LookFollowsEditingAndTextSize)
{
    // Editing is decided before text size: even at this very large size a field that is not edited
    // gets no form look and no minimum height.
    const auto readOnly = MiniDesignFieldLook::of(false, DynamicTypeSize::accessibility5);
    EXPECT_FALSE(readOnly.form);
    EXPECT_EQ(readOnly.minimumHeight, 0);

    // These two sizes lie on either side of the switch: xxxLarge still keeps a label column of
    // 100, accessibility1 stacks and reports -1 in place of a width.
    const auto row = MiniDesignFieldLook::of(true, DynamicTypeSize::xxxLarge);
    EXPECT_TRUE(row.form);
    EXPECT_FALSE(row.stacked);
    EXPECT_EQ(row.labelWidth, 100);
    EXPECT_EQ(row.minimumHeight, 34);

    const auto stacked = MiniDesignFieldLook::of(true, DynamicTypeSize::accessibility1);
    EXPECT_TRUE(stacked.stacked);
    EXPECT_EQ(stacked.labelWidth, -1);
}

TEST(MiniDesignFieldWidget, BoxedOutsideAnEditorPageAndFormRowsInsideOne)
{
    QWidget plain;
    auto* column = new QVBoxLayout(&plain);
    auto* boxed = new MiniDesignField(QStringLiteral("Name"), Qt::AlignVCenter, new QLabel(QStringLiteral("Ada")));
    column->addWidget(boxed);
    plain.resize(400, 200);
    plain.show();
    EXPECT_FALSE(boxed->look().form);
    EXPECT_TRUE(boxed->findChild<KitPanel*>()->isVisible());

    // The rows are built before any editor page exists and are handed to it afterwards, so they
    // must take on the form look late and not only in their constructor.
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    auto* shortRow = new MiniDesignField(QStringLiteral("Name"), Qt::AlignVCenter, new QLabel(QStringLiteral("Ada")));
    auto* longRow = new MiniDesignField(QStringLiteral("A rather long caption for this value"), Qt::AlignTop,
                                        new QLabel(QStringLiteral("x")));
    auto* section = new MiniDesignSection(QStringLiteral("Mailbox settings"), new QWidget);
    rows->addWidget(shortRow);
    rows->addWidget(longRow);
    rows->addWidget(section);
    MiniDesignEditorPage page(body);
    page.resize(900, 600);
    page.show();

    EXPECT_TRUE(shortRow->look().form);
    EXPECT_EQ(shortRow->labelView()->width(), 100);
    EXPECT_EQ(longRow->labelView()->width(), 100); // wraps inside its column
    EXPECT_GE(shortRow->height(), 34);
    EXPECT_TRUE(section->isFormLook());
    EXPECT_EQ(section->titleView()->text(), QStringLiteral("Mailbox settings")); // case kept
    EXPECT_LE(rows->contentsRect().width(), maximumWidth(MiniDesignPageLayout::form)) << "inside its padding";

    // A new text size must change a row that is already on screen, without building it again.
    shortRow->setTextSize(DynamicTypeSize::accessibility3);
    EXPECT_TRUE(shortRow->look().stacked);
}
