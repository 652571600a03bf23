#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/support/SheetLook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace tessary;
using namespace tessary::test;

namespace {

// A column of `rows` wrapped lines.
QWidget* lines(int rows)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int i = 0; i < rows; ++i) {
        auto* line = new QLabel(QStringLiteral("Line %1 of what the sheet holds, long enough to wrap once").arg(i));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return content;
}

} // namespace

// However tall what it holds, a sheet stays inside its window under the menu bar: its content scrolls
// between the bar and the footer, which stay in view.
TEST(KitSheet, ASheetFitsItsWindowWithItsBarAndFooterInView)
{
    const struct {
        QSize window;
        int rows;
        bool scrolls;
    } cases[] = {
        {{640, 500}, 60, true}, // a small screen's window
        {{1280, 800}, 60, true},
        {{1280, 800}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.height());
        SCOPED_TRACE(c.rows);
        ShortWindow window(c.window);
        KitSheet sheet(window.over(), QSize(560, 720));
        sheet.setWindowTitle(QStringLiteral("Details"));
        sheet.setContent(lines(c.rows));
        auto* primary = new QPushButton(QStringLiteral("Continue"));
        sheet.setFooter(primary);
        sheet.show();
        QCoreApplication::processEvents();
        expectOnePresentation(sheet, window, QStringLiteral("Cancel"));
        EXPECT_TRUE(inView(sheet, *primary));
        EXPECT_EQ(sheet.scrollArea()->verticalScrollBar()->maximum() > 0, c.scrolls);
        if (!c.scrolls) {
            EXPECT_LT(sheet.height(), 720) << "a short sheet is as tall as what it holds";
        }
    }
}

// The window behind changes its size while the sheet shows: the sheet and the dimming follow it.
TEST(KitSheet, ASheetFollowsItsWindow)
{
    ShortWindow window(QSize(1280, 800));
    KitSheet sheet(window.over());
    sheet.setContent(lines(60));
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet.scrim());
    window.window.resize(700, 520);
    ASSERT_TRUE(waitUntil([&] { return window.window.size() == QSize(700, 520); }));
    QCoreApplication::processEvents();
    expectOnePresentation(sheet, window, QStringLiteral("Cancel"));
    sheet.hide();
    EXPECT_FALSE(sheet.scrim()) << "no dimming once the sheet is gone";
}

// One bar: the way out at the leading edge, the title in the middle of the bar however wide the items
// beside it, the sheet's confirming action at the trailing edge.
TEST(KitSheet, TheBarCentresTheTitleBetweenTheWayOutAndTheConfirmingAction)
{
    ShortWindow window(QSize(1280, 800));
    KitSheet sheet(window.over());
    sheet.setWindowTitle(QStringLiteral("New contact"));
    KitTextButton* save = sheet.setConfirm(QStringLiteral("Save changes"));
    sheet.setContent(lines(3));
    sheet.show();
    QCoreApplication::processEvents();
    const QWidget* title = sheet.bar()->titleView();
    EXPECT_EQ(sheet.bar()->titleView()->text(), QStringLiteral("New contact")) << "the bar follows the title";
    const int centre = title->mapTo(&sheet, title->rect().center()).x();
    EXPECT_NEAR(centre, sheet.width() / 2, 2);
    const QWidget* out = sheet.wayOut();
    EXPECT_LT(out->mapTo(&sheet, QPoint()).x(), title->mapTo(&sheet, QPoint()).x());
    EXPECT_GT(save->mapTo(&sheet, QPoint()).x(), centre);
    EXPECT_TRUE(inView(sheet, *save));
}

// The way out and Escape both reject the sheet; a sheet without one shows none.
TEST(KitSheet, TheWayOutAndEscapeRejectTheSheet)
{
    ShortWindow window;
    for (const bool escape : {false, true}) {
        KitSheet sheet(window.over());
        sheet.setWayOut(QStringLiteral("Done"));
        sheet.show();
        QCoreApplication::processEvents();
        QSignalSpy rejected(&sheet, &QDialog::rejected);
        if (escape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet.wayOut(), Qt::LeftButton);
        EXPECT_EQ(rejected.count(), 1) << escape;
        EXPECT_FALSE(sheet.isVisible());
    }
    KitSheet answered(window.over());
    answered.setWayOut(QString());
    answered.show();
    EXPECT_FALSE(answered.wayOut()->isVisibleTo(&answered));
}

namespace {

// What a sheet holds that ends as it appears (a scan with no camera): it hides its sheet as it shows.
class EndsAsItShows : public QWidget {
protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        window()->hide();
    }
};

} // namespace

// While a sheet shows, what its window shows takes no press and no key, while the window's menu bar still
// opens its menus; once the sheet goes, the keyboard is back in the field that had it. A sheet hidden as it
// shows leaves its window as it was: undimmed, taking presses and keys.
TEST(KitSheet, ASheetHoldsItsWindowButNotItsMenuBar)
{
    ShortWindow window;
    QMenu* file = window.window.menuBar()->actions().first()->menu();
    auto* field = new QLineEdit(window.over());
    field->setGeometry(20, 20, 200, 30);
    auto* button = new QPushButton(QStringLiteral("Behind"), window.over());
    button->setGeometry(20, 80, 200, 30);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&] { ++pressed; });
    field->show();
    button->show();
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

    KitSheet sheet(window.over());
    sheet.setContent(lines(3));
    sheet.open();
    ASSERT_TRUE(waitUntil([&] { return sheet.isActiveWindow(); }));
    // Pressed as the desktop hands a press over: to the window, at a point of it.
    QWindow* behind = window.window.windowHandle();
    const auto press = [&](const QWidget* at) {
        QTest::mouseClick(behind, Qt::LeftButton, {}, at->mapTo(&window.window, at->rect().center()));
    };
    press(button);
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(field->text(), QString());
    const QPoint title = window.window.menuBar()->actionGeometry(file->menuAction()).center();
    QTest::mouseClick(behind, Qt::LeftButton, {}, window.window.menuBar()->mapTo(&window.window, title));
    EXPECT_TRUE(waitUntil([&] { return file->isVisible(); })) << "the menu opens over the sheet";
    file->close();
    sheet.reject();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; })) << "the keyboard is the field's again";
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    KitSheet ended(window.over());
    ended.setContent(new EndsAsItShows, KitSheet::Content::fills);
    ended.open();
    EXPECT_FALSE(ended.isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dimmed(window));
    QTest::keyClicks(field, QStringLiteral("d"));
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    press(button);
    EXPECT_EQ(pressed, 1);
}

// Under the dimming the wheel scrolls nothing, and the window's own shortcuts do not fire, those of the
// window alone while it has the keys for a moment and those of the whole application alike. Once the sheet
// goes, both act again.
TEST(KitSheet, TheWheelAndTheShortcutsOfAHeldWindowDoNothing)
{
    ShortWindow window;
    auto* scroll = new QScrollArea(window.over());
    scroll->setGeometry(0, 0, 400, 300);
    scroll->setWidget(lines(80));
    scroll->show();
    int windowKeys = 0;
    int applicationKeys = 0;
    auto* ownKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), window.over());
    QObject::connect(ownKeys, &QShortcut::activated, ownKeys, [&] { ++windowKeys; });
    auto* everywhere = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), window.over());
    everywhere->setContext(Qt::ApplicationShortcut);
    QObject::connect(everywhere, &QShortcut::activated, everywhere, [&] { ++applicationKeys; });
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    // Turned over the middle of the list.
    const auto wheel = [&] {
        QWidget* under = scroll->viewport();
        const QPointF at = under->rect().center();
        QWheelEvent turn(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &turn);
    };

    KitSheet sheet(window.over());
    sheet.setContent(lines(3));
    sheet.open();
    ASSERT_TRUE(waitUntil([&] { return sheet.isActiveWindow(); }));
    wheel();
    EXPECT_EQ(bar->value(), 0) << "the wheel scrolled under the sheet";
    QTest::keyClick(&sheet, Qt::Key_J, Qt::ControlModifier);
    QApplication::setActiveWindow(&window.window);
    QTest::keyClick(window.over(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window.over(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(windowKeys, 0);
    EXPECT_EQ(applicationKeys, 0);

    sheet.reject();
    ASSERT_TRUE(waitUntil([&] { return window.window.isActiveWindow(); }));
    wheel();
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(window.over(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window.over(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(windowKeys, 1);
    EXPECT_EQ(applicationKeys, 1);
}

// An alert over a sheet: a press on the window behind, which the desktop then hands the keys to, gives them
// to the alert, the dialog shown last, and never to the sheet under it on the way.
TEST(KitSheet, APressBehindASheetAndItsAlertGivesTheKeysToTheAlert)
{
    ShortWindow window;
    KitSheet sheet(window.over());
    sheet.setContent(lines(3));
    sheet.open();
    ASSERT_TRUE(waitUntil([&] { return sheet.isActiveWindow(); }));
    KitAlert alert(QStringLiteral("Discard unsaved changes?"), QString(), &sheet);
    alert.addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
    alert.open();
    ASSERT_TRUE(waitUntil([&] { return alert.isActiveWindow(); }));
    QList<QWindow*> keyed;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &alert, [&](QWindow* to) { keyed << to; });

    // The press first, as the desktop delivers it, and the keys it hands over after.
    QTest::mouseClick(window.window.windowHandle(), Qt::LeftButton, {},
                      window.over()->mapTo(&window.window, QPoint(8, 8)));
    window.window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return keyed.contains(window.window.windowHandle()); }))
        << "the desktop's hand-over never came";
    EXPECT_TRUE(waitUntil([&] { return alert.isActiveWindow(); })) << "the keys stay behind";
    EXPECT_FALSE(keyed.contains(sheet.windowHandle())) << "the sheet under the alert took the keys";
}

// A sheet or an alert with a field opens with the keyboard in its first field, so what is typed at once
// shows there; one that put the keyboard elsewhere itself keeps it there, and one without a field keeps
// the kit's choice (the safe side of a question).
TEST(KitSheet, ADialogWithAFieldOpensWithTheKeyboardInIt)
{
    ShortWindow window;
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    const struct {
        const char* dialog;
        std::function<QDialog*(QWidget** expected)> open;
    } cases[] = {
        {"a sheet with a field below a button",
         [&](QWidget** expected) {
             auto* sheet = new KitSheet(window.over());
             auto* content = new QWidget;
             auto* column = new QVBoxLayout(content);
             column->addWidget(new QPushButton(QStringLiteral("Choose")));
             auto* field = new QLineEdit;
             column->addWidget(field);
             column->addWidget(new QLineEdit);
             sheet->setContent(content);
             *expected = field;
             return sheet;
         }},
        {"a sheet that gave the keyboard to its second field",
         [&](QWidget** expected) {
             auto* sheet = new KitSheet(window.over());
             auto* content = new QWidget;
             auto* column = new QVBoxLayout(content);
             column->addWidget(new QLineEdit);
             auto* second = new QLineEdit;
             column->addWidget(second);
             sheet->setContent(content);
             second->setFocus();
             *expected = second;
             return sheet;
         }},
        {"an alert with a field",
         [&](QWidget** expected) {
             auto* alert = new KitAlert(QStringLiteral("Rename"), QString(), window.over());
             *expected = alert->addField(QStringLiteral("Name"));
             alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
             alert->addButton(QStringLiteral("Rename"), KitAlert::Role::confirm);
             return alert;
         }},
        {"a question without a field",
         [&](QWidget** expected) {
             auto* alert = new KitAlert(QStringLiteral("Delete?"), QString(), window.over());
             alert->addButton(QStringLiteral("Delete"), KitAlert::Role::destructive);
             *expected = alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
             return alert;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        QWidget* expected = nullptr;
        QDialog* dialog = c.open(&expected);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == expected; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        if (auto* field = qobject_cast<QLineEdit*>(expected)) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ana@example.com"));
            EXPECT_EQ(field->text(), QStringLiteral("ana@example.com"));
        }
        dialog->done(QDialog::Rejected);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window.window; }));
    }
}

// A menu of the window's bar used while a sheet holds the window leaves the window's keyboard on its menu
// bar: once the sheet goes, the keyboard is back on the control that had it before the sheet, not on the bar.
TEST(KitSheet, TheKeyboardComesBackPastTheMenuBarAfterTheSheet)
{
    ShortWindow window;
    auto* button = new QPushButton(QStringLiteral("Change"), window.over());
    button->show();
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    button->setFocus();
    ASSERT_TRUE(waitUntil([&] { return button->hasFocus(); }));

    KitSheet sheet(window.over());
    sheet.setContent(lines(2));
    sheet.open();
    ASSERT_TRUE(waitUntil([&] { return sheet.isActiveWindow(); }));
    // As a press on the bar of the window behind leaves it.
    window.window.menuBar()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(window.window.focusWidget(), window.window.menuBar());
    sheet.reject();
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == button; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}
