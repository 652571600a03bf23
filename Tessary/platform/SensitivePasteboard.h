#pragma once

#include "Tessary/platform/Pasteboard.h"
#include "TessaryCore/base/Clock.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace tessary {

// Puts secret text on the pasteboard for a limited time: after the given seconds it is removed,
// unless something else has been copied since. The application's end removes it too, before the desktop's
// clipboard manager is handed what the application still owns and keeps serving it.
class SensitivePasteboard : public QObject {
    Q_OBJECT
public:
    explicit SensitivePasteboard(Pasteboard& pasteboard = Pasteboard::system(), Clock& clock = Clock::system(),
                                 QObject* parent = nullptr);

    void copy(const QString& text, int seconds);

private:
    QCoro::Task<> expire(int seconds, quint64 copyNumber);
    // Removes the copy still on the pasteboard; a copy of anything else since stays.
    void removeHeld();

    Pasteboard& pasteboard_;
    Clock& clock_;
    quint64 copies_ = 0;
    // The secret of the copy whose time has not run out yet.
    std::optional<QString> held_;
};

} // namespace tessary
