/*
 * Opens five money sheets in turn over one short window and holds them to one presentation. All
 * are built up front and listed in a table with the title of their way out and the widgets that
 * must be in view; the loop then shows, measures and hides them one at a time.
 */
#include "Tessary/features/money/ui/NativeLinkBalanceView.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/features/money/ui/NativeMoneyView.h"
#include "Tessary/features/money/ui/NativeNaturalMoneyView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/money/NaturalScreenFixture.h"
#include "tests/support/SheetLook.h"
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
    ShortWindow window;
    FakeLinkClient link;
};

} // namespace

// Each money sheet in the one presentation: inside the window below its menu bar over the dimmed window,
// its way out at the leading edge of its bar, and its primary actions in reach.
TEST_F(MoneySheets, OpenInsideTheWindowBelowItsMenuBarOverTheScrimWithTheirActionsInReach)
{
    NativeLinkBalance setupable;
    setupable.generation = QStringLiteral("g1");
    setupable.approval_policy.status = QStringLiteral("inactive");
    setupable.setup_available = true;
    const auto token = [] { return std::optional<QString>(QStringLiteral("t")); };
    // A static setting that the connection sheet draws its page from. The page is a plain label
    // with the service's name, so no real connection page is needed.
    NativeFinanceConnectionSheet::setServices(
        {[](const ConnectionService& service, QWidget* parent) { return new QLabel(service.name, parent); }, {}});

    auto natural = std::make_unique<NativeNaturalMoneyView>(std::vector<NativeNaturalWallet>{wallet("w1")},
                                                            session->newMovement(), *session, window.over());
    auto setup = std::make_unique<NativeLinkBalanceSetupView>(
        NativeLinkBalanceSetupMode::setup, setupable, link, token, [](const QUrl&) {}, haptics, window.over());
    auto month =
        std::make_unique<NativeMoneyMonthPicker>(QStringLiteral("2026-02"), QStringLiteral("2026-03"), window.over());
    LinkMoneyStore money(link, [] { return QStringLiteral("UTC"); });
    auto filters = std::make_unique<LinkFilterSheet>(money, window.over());
    auto connection = std::make_unique<NativeFinanceConnectionSheet>(QStringLiteral("link"), token, window.over());
    // An empty actions list skips the reach check alone, as for the filter sheet; the connection
    // sheet lists its whole page instead of a button.
    const struct {
        const char* name;
        QDialog* sheet;
        QString wayOut;
        std::vector<QWidget*> actions;
    } sheets[] = {
        {"Move money",
         natural.get(),
         QStringLiteral("Close"),
         {natural->keypad()->sendButton(), natural->keypad()->requestButton()}},
        {"Link balance", setup.get(), QStringLiteral("Cancel"), {setup->continueButton()}},
        {"Choose month", month.get(), QStringLiteral("Cancel"), {month->doneButton()}},
        {"Filter transactions", filters.get(), QStringLiteral("Done"), {}},
        {"Link connection", connection.get(), QStringLiteral("Done"), {connection->page()}},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.name);
        s.sheet->show();
        // One turn of the event loop lets the sheet lay itself out before its geometry is read.
        QCoreApplication::processEvents();
        expectOnePresentation(*s.sheet, window, s.wayOut);
        for (QWidget* action : s.actions)
            EXPECT_TRUE(inView(*s.sheet, *action)) << action->objectName().toStdString();
        s.sheet->hide();
        // The dimming must go with its sheet, or the next one would be measured over a window that
        // was dimmed already.
        EXPECT_FALSE(dimmed(window));
    }
    // The services are static and outlive this test, so they are cleared for whichever test runs
    // next in the process.
    NativeFinanceConnectionSheet::setServices({});
}

} // namespace tessary::test
