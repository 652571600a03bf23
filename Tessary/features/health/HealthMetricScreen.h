#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>
#include <vector>

namespace tessary {

// One metric's summaries over a range of days, daily or hourly: what its page asks for, the points
// that answered it and the period selected. The page's read: its key is the account, the metric,
// the range and the interval.
class HealthMetricScreen : public MiniAppScreen {
    Q_OBJECT
public:
    HealthMetricScreen(NativeHealthStatus status, std::optional<QString> initialMetric, HealthServices services,
                       QDateTime now = QDateTime::currentDateTimeUtc(), QObject* parent = nullptr);

    // The page that shows `metric`; it owns its screen.
    static MiniAppPage* page(NativeHealthStatus status, std::optional<QString> metric, HealthServices services);

    QString readKey() const override { return loadKey(); }
    bool hasRead(const QString& key) const override { return loadedKey_ == key; }
    void read(bool again, CancellationToken cancel) override;

    const NativeHealthStatus& status() const { return status_; }
    const HealthServices& services() const { return services_; }
    std::vector<NativeHealthCatalogEntry> available() const;
    const QString& metric() const { return metric_; }
    QString effectiveMetric() const;
    const QString& grouping() const { return grouping_; }
    const QDateTime& start() const { return start_; }
    const QDateTime& end() const { return end_; }
    // A date as the status' zone reads it, for the request and the hand-off.
    QString day(const QDateTime& date) const;
    QString loadKey() const;
    bool rangeValid() const;
    QString title() const;

    // Hourly shrinks the range to its last day; an interval that lacks the metric shows its first one.
    void setGrouping(const QString& grouping);
    void setMetric(const QString& metric);
    void setRange(const QDateTime& start, const QDateTime& end);
    void select(const QString& id);
    void pointAt(const QDateTime& at);
    QCoro::Task<> loadPoints(CancellationToken cancel = {});
    void ask();

    const std::vector<NativeHealthPoint>& points() const { return points_; }
    // The points shown belong to what the page asks for now.
    bool pointsShown() const { return loadedKey_ == loadKey(); }
    std::optional<QString> selectedID() const;
    const std::optional<QString>& error() const { return read_.error(); }
    bool loading() const { return read_.busy(); }

private:
    NativeHealthStatus status_;
    HealthServices services_;
    QString metric_;
    QString grouping_ = QStringLiteral("daily");
    QDateTime start_, end_;
    std::vector<NativeHealthPoint> points_;
    QString loadedKey_;
    std::optional<QString> selectedID_;
    // The points belong to the metric, range and account shown when they were asked for.
    StoreRead read_{this};
};

} // namespace tessary
