// A layout rebuilt from state: what it held leaves at once and goes once the event that rebuilt it
// is done with it, nested layouts and all.
#include "Tessary/ui/kit/KitLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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
