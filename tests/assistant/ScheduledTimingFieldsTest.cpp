#include "Tessary/features/scheduled/ui/ScheduledTimingView.h"
#include "Tessary/ui/kit/KitStyle.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/KitLook.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The pixels of the leading edge, up to where the text starts: a field's outline, corners and fill.
int leadingEdgeDiffering(QWidget* control)
{
    QLineEdit reference(control->parentWidget());
    reference.setGeometry(control->geometry());
    reference.show();
    const QImage drawn = control->grab().toImage();
    const QImage wanted = reference.grab().toImage();
    int differing = 0;
    for (int x = 0; x < KitStyle::fieldPadding - 2; ++x)
        for (int y = 0; y < wanted.height(); ++y)
            differing += drawn.pixel(x, y) != wanted.pixel(x, y);
    return differing;
}

} // namespace

// "Repeat" and "Time" are drawn as the kit's framed text field, in the text of the card's other
// values, where the platform draws grey buttons with small text; the time's chevrons step it.
TEST(ScheduledTimingFields, RepeatAndTimeTakeTheFieldsLookAndTheTimesChevronsStepIt)
{
    const ScopedKitStyle kit;
    ManualClock clock;
    ScheduledServices services;
    services.clock = &clock;
    services.device = DeviceCalendar{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
    ScheduledTimingView editor(services, std::nullopt, QString());
    editor.resize(600, 720);
    editor.show();
    editor.repeatPicker()->setCurrentIndex(1);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    QTimeEdit* time = editor.timePicker();
    ASSERT_TRUE(time->isVisible());
    const QFont values = static_cast<KitRowButton*>(editor.zoneButton())->row()->font();
    for (QWidget* control : {static_cast<QWidget*>(editor.repeatPicker()), static_cast<QWidget*>(time)}) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        EXPECT_EQ(leadingEdgeDiffering(control), 0);
        EXPECT_EQ(control->font(), values);
    }

    // The chevrons at the trailing edge, the upper one up and the lower one down.
    const QTime before = time->time();
    const int x = time->width() - KitStyle::fieldPadding - 8;
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(x, time->height() / 4 + 1));
    EXPECT_EQ(time->time(), before.addSecs(3600));
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(x, time->height() * 3 / 4 - 1));
    EXPECT_EQ(time->time(), before);
}

} // namespace tessary::test
