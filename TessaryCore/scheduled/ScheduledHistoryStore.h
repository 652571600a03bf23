#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/scheduled/ScheduledClient.h"

#include <QCoroTask>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// A schedule's runs, page by page in the order the backend sends them, each run once. Paging ends
// when no cursor comes back or the cursor repeats the one sent. Main thread only.
class ScheduledHistoryStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    ScheduledHistoryStore(ScheduledClient& client, QString id, std::optional<QString> timezone, TokenSource tokens,
                          DeviceCalendar device = {}, QObject* parent = nullptr);

    const std::vector<NativeScheduledRun>& items() const { return items_; }
    const std::optional<QString>& next() const { return next_; }
    bool loaded() const { return loaded_; }
    bool busy() const { return read_.busy(); }
    bool error() const { return read_.error().has_value(); }

    bool showsLoading() const { return read_.busy() && !loaded_; }
    bool showsEmpty() const { return loaded_ && items_.empty(); }

    // The first page while no cursor is held, else the page after it.
    QCoro::Task<> load(CancellationToken cancel = {});

    // A run's time in the schedule's zone (the device's when it has none the platform knows).
    QString runTime(double scheduledAt) const;
    static QString symbol(const NativeScheduledRun& run);

    static constexpr const char* footnote =
        "Delivered means the scheduled input reached chat. Open chat for Quibb’s results.";

private:
    ScheduledClient& client_;
    QString id_;
    std::optional<QString> timezone_;
    TokenSource tokens_;
    DeviceCalendar device_;
    std::vector<NativeScheduledRun> items_;
    QSet<QString> ids_;
    std::optional<QString> next_;
    bool loaded_ = false;
    StoreRead read_{this};
};

} // namespace tessary
