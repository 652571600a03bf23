// Test entry point: a QApplication exists for every test, widgets render offscreen,
// and locale and time zone are pinned so texts and dates are deterministic.
#include "tests/support/TestProcesses.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

// The embedded Chromium of the FAQ page frees some of its own objects through a base type of another
// size; that is its code, not ours, and would stop every test that shows the page.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

// Tests of a suite share a process: what one test let go through deleteLater() goes before the next
// test starts, never inside it.
class DeferredDeletes : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Before any thread, and before anything is started that could outlive the test.
    tessary::test::sweepWhatThisProcessStartsAtItsEnd();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("TZ", "UTC", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletes);
    return RUN_ALL_TESTS();
}
