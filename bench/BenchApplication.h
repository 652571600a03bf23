#pragma once

#include <QApplication>

namespace tessary::bench {

// The one offscreen application of the benchmark program, made by whichever benchmark needs it first.
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "tessary_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return existing;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace tessary::bench
