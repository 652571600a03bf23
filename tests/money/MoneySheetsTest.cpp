#include "Tessary/features/money/ui/NativeLinkBalanceView.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/features/money/ui/NativeMoneyView.h"
#include "Tessary/features/money/ui/NativeNaturalMoneyView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/money/NaturalScreenFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>

namespace tessary::test {
namespace {

// A short window with a menu bar, as at 800 × 600, and the money sheets opened over it.
class MoneySheets : public NaturalScreenFixture {
protected:
    void SetUp() override
    {
        NaturalScreenFixture::SetUp();
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QWidget);
        window.setGeometry(80, 50, 640, 500);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.menuBar()->height() > 0; }));
    }
    // Where a sheet may stand: the window under its menu bar, less the kit's margin.
    QRect room() const
    {
        const QRect content(window.mapToGlobal(QPoint(0, window.menuBar()->geometry().bottom() + 1)),
                            QSize(window.width(), window.height() - window.menuBar()->height()));
        return content.adjusted(16, 16, -16, -16);
    }
    // The part of a widget of the sheet that shows without scrolling, in the sheet's coordinates.
    static bool inView(const QWidget& sheet, const QWidget& widget)
    {
        QRect shown(widget.mapTo(&sheet, QPoint(0, 0)), widget.size());
        for (const QWidget* w = widget.parentWidget(); w && w != &sheet; w = w->parentWidget())
            shown &= QRect(w->mapTo(&sheet, QPoint(0, 0)), w->size());
        return shown == QRect(widget.mapTo(&sheet, QPoint(0, 0)), widget.size());
    }

    QMainWindow window;
    FakeLinkClient link;
};

} // namespace

TEST_F(MoneySheets, OpenInsideTheWindowBelowItsMenuBarOverTheScrimWithTheirActionsInReach)
{
    NativeLinkBalance setupable;
    setupable.generation = QStringLiteral("g1");
    setupable.approval_policy.status = QStringLiteral("inactive");
    setupable.setup_available = true;
    const auto token = [] { return std::optional<QString>(QStringLiteral("t")); };

    auto natural = std::make_unique<NativeNaturalMoneyView>(std::vector<NativeNaturalWallet>{wallet("w1")},
                                                            session->newMovement(), *session, window.centralWidget());
    auto setup = std::make_unique<NativeLinkBalanceSetupView>(
        NativeLinkBalanceSetupMode::setup, setupable, link, token, [](const QUrl&) {}, haptics, window.centralWidget());
    auto month = std::make_unique<NativeMoneyMonthPicker>(QStringLiteral("2026-02"), QStringLiteral("2026-03"),
                                                          window.centralWidget());
    const struct {
        const char* name;
        MoneySheet* sheet;
        std::vector<QWidget*> actions;
    } sheets[] = {
        {"Move money", natural.get(), {natural->keypad()->sendButton(), natural->keypad()->requestButton()}},
        {"Link balance", setup.get(), {setup->continueButton()}},
        {"Choose month", month.get(), {month->doneButton()}},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        s.sheet->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(room().contains(s.sheet->frameGeometry()))
            << "room " << room().y() << "+" << room().height() << ", sheet " << s.sheet->frameGeometry().y() << "+"
            << s.sheet->frameGeometry().height();
        ASSERT_TRUE(s.sheet->scrim());
        EXPECT_EQ(s.sheet->scrim()->geometry(), window.rect()) << "the window behind is dimmed";
        for (QWidget* action : s.actions)
            EXPECT_TRUE(inView(*s.sheet, *action)) << action->objectName().toStdString();
        s.sheet->hide();
        EXPECT_FALSE(s.sheet->scrim());
    }
}

} // namespace tessary::test
