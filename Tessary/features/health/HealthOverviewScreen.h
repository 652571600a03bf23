#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace tessary {

class NativeHealthOverview;

// The Summary tab's read: up to six summarised metrics over the past seven days and the most
// recent workouts, loaded together; each keeps what it had when it fails. Its key is the account,
// the reader's refresh and the metrics summarised.
class HealthOverviewScreen : public MiniAppScreen {
    Q_OBJECT
public:
    explicit HealthOverviewScreen(HealthServices services, QObject* parent = nullptr);

    // The Summary tab over a screen of its own, which it owns.
    static NativeHealthOverview* page(HealthServices services, QWidget* parent = nullptr);

    // Nothing is read before the reader's status arrived; a key read once is not read again.
    QString readKey() const override;
    bool hasRead(const QString& key) const override { return !status_ || readKey_ == key; }
    void read(bool again, CancellationToken cancel) override;

    void setStatus(const NativeHealthStatus& status, qint64 refresh);
    const std::optional<NativeHealthStatus>& status() const { return status_; }
    std::vector<NativeHealthCatalogEntry> summaryMetrics() const;
    // "Retry summaries" and "Retry workouts": each on its own, whatever the full load does.
    void retrySummaries();
    void retryWorkouts();

    const std::vector<NativeHealthPoint>& points() const { return points_; }
    const std::vector<AppleHealthRecord>& recentWorkouts() const { return workouts_; }
    bool loading() const { return loading_; }
    bool summariesFailed() const { return summariesError_; }
    bool workoutsFailed() const { return workoutsError_; }

private:
    QCoro::Task<> overview(CancellationToken cancel);
    // Each part is wanted while `wanted` holds.
    QCoro::Task<> summaries(GenerationGuard wanted);
    QCoro::Task<> workouts(GenerationGuard wanted);

    HealthServices services_;
    std::optional<NativeHealthStatus> status_;
    qint64 refresh_ = 0;
    QString readKey_;
    Generation run_; // a new full load cancels the one before
    std::vector<NativeHealthPoint> points_;
    std::vector<AppleHealthRecord> workouts_;
    bool loading_ = true;
    bool summariesError_ = false;
    bool workoutsError_ = false;
};

} // namespace tessary
