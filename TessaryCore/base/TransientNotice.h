#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace tessary {

// A confirmation on screen for a short while ("Saved “Trip.pdf” in Documents.", a removal's
// Undo): `ended` fires once `showFor` has passed on the clock since it was last shown, as the
// companion's reply bubble goes. Showing it again starts its while anew; ending it sooner leaves
// no wait behind, and what has ended is not shown again until it is shown anew.
class TransientNotice : public QObject {
    Q_OBJECT
public:
    // As long as the companion shows a reply.
    static constexpr std::chrono::milliseconds showFor{8000};

    explicit TransientNotice(Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~TransientNotice() override;

    void show();
    // Ends it now, without `ended`.
    void end();
    bool shown() const { return waiting_.has_value(); }

signals:
    void ended();

private:
    QCoro::Task<> wait(CancellationToken cancel);

    Clock& clock_;
    std::optional<CancellationToken> waiting_;
};

} // namespace tessary
