#pragma once

#include "Tessary/platform/Pasteboard.h"
#include "TessaryCore/base/Clock.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace tessary {

// Puts secret text on the pasteboard for a limited time: after the given seconds it is removed,
// unless something else has been copied since.
class SensitivePasteboard : public QObject {
    Q_OBJECT
public:
    explicit SensitivePasteboard(Pasteboard& pasteboard = Pasteboard::system(), Clock& clock = Clock::system(),
                                 QObject* parent = nullptr);

    void copy(const QString& text, int seconds);

private:
    QCoro::Task<> expire(QString text, int seconds, quint64 copyNumber);

    Pasteboard& pasteboard_;
    Clock& clock_;
    quint64 copies_ = 0;
};

} // namespace tessary
