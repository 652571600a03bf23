#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/health/AppleHealthRecords.h"
#include "TessaryCore/health/AppleHealthSync.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessary {

class AppleHealthView;

// The Health connection as the engine knows it, and what its screen chose: the records' family, the
// summaries' metric and interval with their points, and each record row opened with its detail.
// Its read runs on every appearance: a sync, then (unless `settingsOnly`) the first records.
class HealthConnectionScreen : public MiniAppScreen {
    Q_OBJECT
public:
    struct RowState {
        bool expanded = false;
        std::optional<AppleHealthRecord> detail;
        std::optional<QString> error;
    };

    HealthConnectionScreen(AppleHealthSync& engine, bool settingsOnly, QObject* parent = nullptr);

    // The screen's page over a screen of its own, which it owns. `dismiss` is the connect content's "Done".
    static AppleHealthView* page(AppleHealthSync& engine, bool settingsOnly, std::function<void()> dismiss,
                                 QWidget* parent = nullptr);

    QString readKey() const override { return {}; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

    // The engine, while it lives.
    AppleHealthSync* engine() const { return engine_; }
    bool settingsOnly() const { return settingsOnly_; }
    const QString& family() const { return family_; }
    const QString& metric() const { return metric_; }
    const QString& grouping() const { return grouping_; }
    const std::vector<AppleHealthPoint>& points() const { return points_; }
    const std::optional<QString>& metricError() const { return metricError_; }
    RowState row(const QString& sourceID) const { return rows_.value(sourceID); }

    // The records of `family` from their first page, or the page after those shown.
    void chooseFamily(const QString& family);
    void moreRecords();
    // The summaries of a metric at an interval, as the engine reads them.
    void setSummaries(const QString& metric, const QString& grouping);
    // A record row opened or closed; opened the first time, its detail is read.
    void expand(const AppleHealthRecord& record, bool open);
    // Disconnects and deletes the synced data.
    void disconnectAndDelete();

private:
    QCoro::Task<> syncAndRead();
    QCoro::Task<> summaries();
    QCoro::Task<> detail(QString sourceID, QString id);
    // The changes made from the screen's own controls are told once those controls' handlers returned.
    void changedLater();

    QPointer<AppleHealthSync> engine_;
    bool settingsOnly_;
    QString family_;
    QString metric_;
    QString grouping_ = QStringLiteral("daily");
    std::vector<AppleHealthPoint> points_;
    std::optional<QString> metricError_;
    // The chosen metric's points, the newest choice winning; its failure shows as the metric's error.
    StoreRead summaries_{this};
    QHash<QString, RowState> rows_; // by source_id
};

} // namespace tessary
