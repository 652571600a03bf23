#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitFieldControl.h"
#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/PrimaryCTAButtonStyle.h"
#include "Tessary/ui/style/Palette.h"
#include "tests/support/KitLook.h"
#include "tests/support/Painted.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace tessary;

namespace {

// A screen's own round button that paints itself and knows nothing of the ring.
class OwnButton : public QAbstractButton {
public:
    explicit OwnButton(QWidget* parent) : QAbstractButton(parent) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(QStringLiteral("#DDE3E0")));
        p.setPen(Qt::NoPen);
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
};

// The pixels that differ between two shots of a window.
QRect changed(const QImage& before, const QImage& after)
{
    QRect box;
    for (int y = 0; y < before.height() && y < after.height(); ++y)
        for (int x = 0; x < before.width() && x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool changesNear(const QImage& before, const QImage& after, QPoint at, QPoint across)
{
    for (int step = -KitFocusRing::room - 1; step <= KitFocusRing::room + 1; ++step) {
        const QPoint p = at + across * step;
        if (before.rect().contains(p) && before.pixel(p) != after.pixel(p))
            return true;
    }
    return false;
}

// A mark all round `box` (in the window): something changes at the middle of each side, and nothing
// further out than the ring's room.
::testing::AssertionResult marksAllRound(const QImage& before, const QImage& after, QRect box)
{
    const QRect diff = changed(before, after);
    const int room = KitFocusRing::room + 1;
    if (diff.isEmpty())
        return ::testing::AssertionFailure() << "nothing changed";
    if (!box.adjusted(-room, -room, room, room).contains(diff))
        return ::testing::AssertionFailure() << "changed beyond the ring's room: " << diff.x() << "," << diff.y() << " "
                                             << diff.width() << "x" << diff.height();
    const QPoint c = box.center();
    const struct {
        QPoint at;
        QPoint across;
        const char* side;
    } sides[] = {{{c.x(), box.top()}, {0, 1}, "top"},
                 {{c.x(), box.bottom()}, {0, 1}, "bottom"},
                 {{box.left(), c.y()}, {1, 0}, "left"},
                 {{box.right(), c.y()}, {1, 0}, "right"}};
    for (const auto& side : sides)
        if (!changesNear(before, after, side.at, side.across))
            return ::testing::AssertionFailure() << "no mark on the " << side.side;
    return ::testing::AssertionSuccess();
}

class KitFocusRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A caret that does not blink is the same in every shot.
        flash_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        window_.resize(420, 300);
        column_ = paddedColumn(&window_, {24, 24, 24, 24}, 16);
        rest_ = new QWidget(&window_);
        rest_->setFocusPolicy(Qt::StrongFocus);
        rest_->setFixedSize(10, 10);
        column_->addWidget(rest_);
    }
    void TearDown() override { QApplication::setCursorFlashTime(flash_); }

    void show()
    {
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        rest_->setFocus(Qt::MouseFocusReason);
    }
    // The window once it has settled: the same pixels twice running (a layout, a frame placed after a move).
    QImage shot()
    {
        QImage last = test::windowPixels(&window_);
        for (int i = 0; i < 20; ++i) {
            QImage next = test::windowPixels(&window_);
            if (next == last)
                break;
            last = std::move(next);
        }
        return last;
    }
    QRect inWindow(QWidget* control, QRect box) const
    {
        return QRect(control->mapTo(&window_, box.topLeft()), box.size());
    }

    test::ScopedKitStyle kit_;
    int flash_ = 0;
    QWidget window_;
    QVBoxLayout* column_ = nullptr;
    QWidget* rest_ = nullptr;
};

// Every control of the kit, and the platform's controls in the kit's style: the keyboard bringing the focus
// draws a mark all round it; a click giving the focus draws none (a field keeps only its focused outline);
// the mark goes with the keys.
TEST_F(KitFocusRingTest, TheKeysMarkEveryControlAllRoundAndAClickMarksNone)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* parent)> make;
        bool field = false; // a field shows that it has the focus whichever way it came
        // Where the mark stands round the control, in its own coordinates; its whole rectangle unless said.
        std::function<QRect(QWidget* control)> where = {};
    };
    const auto action = [](MiniDesignActionKind kind) {
        return [kind](QWidget* parent) -> QWidget* {
            return new MiniDesignAction(QStringLiteral("Discard changes"), std::nullopt, kind, false, std::nullopt,
                                        std::nullopt, {}, parent);
        };
    };
    const Case cases[] = {
        {"primary action", action(MiniDesignActionKind::primary)},
        {"secondary action", action(MiniDesignActionKind::secondary)},
        {"destructive action", action(MiniDesignActionKind::destructive)},
        {"back control", [](QWidget* p) -> QWidget* { return kitBackButton(QStringLiteral("Settings"), p); }},
        {"text button",
         [](QWidget* p) -> QWidget* { return new KitTextButton(QStringLiteral("Delete file"), QFont(), 44, 0, p); }},
        {"symbol button",
         [](QWidget* p) -> QWidget* {
             return new KitSymbolButton(QStringLiteral("xmark"), TextStyle::body, Palette::kitInk(), 44, p);
         }},
        {"disc button", [](QWidget* p) -> QWidget* { return new KitDiscButton(QStringLiteral("phone"), 17, p); }},
        {"call to action", [](QWidget* p) -> QWidget* { return new PrimaryCTAButton(QStringLiteral("Continue"), p); }},
        {"row",
         [](QWidget* p) -> QWidget* {
             return new KitRowButton(
                 new MiniDesignRow(QStringLiteral("Connections"), QString(), QStringLiteral("link")), p);
         }},
        {"segment",
         [](QWidget* p) -> QWidget* {
             auto* control = new KitSegmentedControl({QStringLiteral("Connected"), QStringLiteral("Available")}, 0, p);
             return control->segment(1);
         }},
        {"push button", [](QWidget* p) -> QWidget* { return new QPushButton(QStringLiteral("Open"), p); }},
        {"a screen's own button", [](QWidget* p) -> QWidget* { return new OwnButton(p); }},
        {"switch", [](QWidget* p) -> QWidget* { return new QCheckBox(QStringLiteral("Show Quibb"), p); }, false,
         [](QWidget* control) {
             QStyleOptionButton option;
             option.initFrom(control);
             return control->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, control);
         }},
        {"field", [](QWidget* p) -> QWidget* { return new QLineEdit(QStringLiteral("Quibb"), p); }, true},
        {"picker",
         [](QWidget* p) -> QWidget* {
             auto* picker = new QComboBox(p);
             picker->addItems({QStringLiteral("Open"), QStringLiteral("Closed")});
             KitFieldControl::apply(*picker);
             return picker;
         },
         true},
        {"field in its panel",
         [](QWidget* p) -> QWidget* {
             auto* panel = new KitPanel(Palette::surface(), 20, true, p);
             panel->setMinimumHeight(48);
             auto* field = new QLineEdit(panel);
             makeSeeThrough(field);
             paddedRow(panel, {13, 0, 13, 0}, 0)->addWidget(field);
             return field;
         },
         true, [](QWidget* field) { return QRect(-field->pos(), field->parentWidget()->size()); }},
        {"text area", [](QWidget* p) -> QWidget* { return new QPlainTextEdit(QStringLiteral("Notes"), p); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = c.make(&window_);
        // What the case made may stand in a box of its own.
        QWidget* placed = control;
        while (placed->parentWidget() != &window_)
            placed = placed->parentWidget();
        column_->addWidget(placed);
        show();
        const QImage plain = shot();
        const QRect box = inWindow(control, c.where ? c.where(control) : control->rect());

        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QImage clicked = shot();
        if (!c.field)
            EXPECT_EQ(changed(plain, clicked), QRect()) << "a click marks nothing";

        rest_->setFocus(Qt::MouseFocusReason);
        control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(marksAllRound(clicked, shot(), box));

        rest_->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(changed(plain, shot()), QRect()) << "the mark goes with the keys";
        delete placed;
    }
}

// Keys taken away and handed back keep the mark; the user moving them decides it.
TEST_F(KitFocusRingTest, TheMarkFollowsHowTheKeysCame)
{
    auto* keep = new MiniDesignAction(QStringLiteral("Keep editing"), std::nullopt, MiniDesignActionKind::secondary,
                                      false, std::nullopt, std::nullopt, {}, &window_);
    auto* other = new QPushButton(QStringLiteral("Other"), &window_);
    column_->addWidget(keep);
    column_->addWidget(other);
    show();

    keep->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(KitFocusRing::shows(keep));
    // A sheet takes the keys and gives them back (the program moves them).
    other->setFocus(Qt::OtherFocusReason);
    keep->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(KitFocusRing::shows(keep)) << "handed back, the keys keep their mark";
    // Another window, and back.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(KitFocusRing::shows(keep)) << "an inactive window shows no mark";
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    ASSERT_TRUE(keep->hasFocus());
    EXPECT_TRUE(KitFocusRing::shows(keep));

    // A click elsewhere, then the program hands the keys back: no mark.
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    ASSERT_TRUE(other->hasFocus());
    EXPECT_FALSE(KitFocusRing::shows(other));
    keep->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(KitFocusRing::shows(keep));

    // A dialog shown the first time tells a control it has the focus "by Tab" before it has it.
    other->setFocus(Qt::MouseFocusReason);
    QFocusEvent told(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(keep, &told);
    keep->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(KitFocusRing::shows(keep));

    // The Tab key itself.
    QTest::keyClick(&window_, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_TRUE(KitFocusRing::shows(other));
    QTest::keyClick(&window_, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(keep->hasFocus());
    EXPECT_TRUE(KitFocusRing::shows(keep));
    EXPECT_FALSE(KitFocusRing::shows(other));
}

// A painted list marks the whole list when the keys come to it, then the row they stand on; a click on a
// row marks nothing until the arrows move.
TEST_F(KitFocusRingTest, AListMarksTheRowTheKeysStandOn)
{
    QStringListModel model({QStringLiteral("Ada"), QStringLiteral("Bram"), QStringLiteral("Cleo")});
    auto* list = new PaintedListView(&window_);
    list->setModel(&model);
    list->setItemDelegate(
        new KitRowPainter([](const QStyleOptionViewItem&, const QModelIndex&) { return QSize(100, 40); },
                          [](QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
                              p->drawText(option.rect.adjusted(12, 0, 0, 0), Qt::AlignVCenter, index.data().toString());
                          },
                          list));
    list->setFixedHeight(160);
    column_->addWidget(list);
    show();
    const auto viewport = [&] { return inWindow(list->viewport(), list->viewport()->rect()); };
    const auto row = [&](int r) { return inWindow(list->viewport(), list->visualRect(r)); };
    const QImage plain = shot();

    list->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(marksAllRound(plain, shot(), viewport())) << "before there is a current row, the list as a whole";
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(marksAllRound(plain, shot(), row(0)));

    rest_->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(2).center());
    ASSERT_TRUE(list->hasFocus());
    ASSERT_EQ(list->currentRow(), 2);
    const QImage clicked = shot();
    EXPECT_EQ(changed(plain, clicked), QRect()) << "a click marks nothing";
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(marksAllRound(clicked, shot(), row(1)));
}

} // namespace
