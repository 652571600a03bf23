// A layout rebuilt from state: what it held leaves at once and goes once the event that rebuilt it
// is done with it, nested layouts and all.
#include "Tessary/ui/kit/KitLayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;

TEST(KitLayout, EmptyingLeavesNothingToFindAndDeletesOnceTheEventIsDone)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* rebuild = new QPushButton(QStringLiteral("Rebuild"), &page);
    column->addWidget(rebuild);
    auto* nested = new QHBoxLayout;
    QPointer<QLabel> inner = new QLabel(QStringLiteral("Inner"), &page);
    nested->addWidget(inner);
    column->addLayout(nested);
    page.show();

    QPointer<QPushButton> pressed = rebuild;
    bool answered = false;
    // The button's own press empties the layout that holds it: it lives on until its click is over.
    QObject::connect(rebuild, &QPushButton::clicked, &page, [&] {
        emptyLayout(column);
        answered = pressed && !pressed->isVisible();
    });
    rebuild->click();

    EXPECT_TRUE(answered);
    EXPECT_EQ(column->count(), 0);
    EXPECT_TRUE(page.findChildren<QPushButton*>().isEmpty()) << "the button is out of the page at once";
    EXPECT_TRUE(page.findChildren<QLabel*>().isEmpty()) << "so is a nested layout's label";
    ASSERT_TRUE(pressed && inner) << "deleted only once the event is done";

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(inner);
}

// A layout emptied while a button in it has the keyboard hands the keyboard to the layout's owner, not on to
// the next control down the page, which a scrolled page would move to; one emptied without it leaves the
// keyboard where it is.
TEST(KitLayout, EmptyingTheButtonWithTheKeyboardHandsItToTheLayoutsOwner)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* owner = new QWidget(&page);
    auto* rows = new QVBoxLayout(owner);
    auto* nested = new QHBoxLayout;
    rows->addLayout(nested);
    column->addWidget(owner);
    auto* next = new QPushButton(QStringLiteral("Next"), &page);
    column->addWidget(next);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the keyboard in the layout" : "the keyboard elsewhere");
        auto* pay = new QPushButton(QStringLiteral("Pay"), owner);
        nested->addWidget(pay);
        pay->show();
        QWidget* had = inside ? static_cast<QWidget*>(pay) : next;
        had->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), had);
        emptyLayout(rows);
        EXPECT_EQ(QApplication::focusWidget(), inside ? owner : next);
        nested = new QHBoxLayout;
        rows->addLayout(nested);
    }
}
