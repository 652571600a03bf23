#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QDateEdit;
class QVBoxLayout;

namespace tessary {

class KitSegmentedControl;

// The bars of one metric over the range: the selected period full pink, the others half.
class NativeHealthBarChart : public QWidget {
    Q_OBJECT
public:
    explicit NativeHealthBarChart(QWidget* parent = nullptr);
    void setData(std::vector<NativeHealthPoint> points, QString grouping, std::optional<QString> timezone,
                 QDateTime from, QDateTime to, std::optional<QString> selected);
    void setSelected(std::optional<QString> selected);
    // The instant under a point of the chart.
    QDateTime dateAt(double x) const;
    // Where a point's bar stands, for tests and pointing.
    std::optional<QRectF> barRect(std::size_t index) const;

signals:
    void pointed(const QDateTime& at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF plot() const;
    std::vector<NativeHealthPoint> points_;
    QString grouping_;
    std::optional<QString> timezone_;
    QDateTime from_, to_;
    std::optional<QString> selected_;
    double top_ = 0;
};

// One metric's summaries over a range of days, daily or hourly, with a chart, the selected
// period's details and the values as received.
class NativeHealthMetricView : public QWidget {
    Q_OBJECT
public:
    NativeHealthMetricView(NativeHealthStatus status, std::optional<QString> initialMetric,
                           NativeHealthServices services, QDateTime now = QDateTime::currentDateTimeUtc(),
                           QWidget* parent = nullptr);

    QString effectiveMetric() const;
    QString loadKey() const;
    bool rangeValid() const;
    QString title() const;
    void setGrouping(const QString& grouping);
    void setMetric(const QString& metric);
    void setRange(const QDateTime& start, const QDateTime& end);
    void select(const QString& id);
    void pointAt(const QDateTime& at);
    QCoro::Task<> loadPoints();
    void ask();

    const std::vector<NativeHealthPoint>& points() const { return points_; }
    std::optional<QString> selectedID() const;
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    NativeHealthBarChart* chart() const { return chart_; }

signals:
    void titleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<NativeHealthCatalogEntry> available() const;
    QString day(const QDateTime& date) const;
    void runKeyed();
    void rebuild();

    NativeHealthStatus status_;
    NativeHealthServices services_;
    QString metric_;
    QString grouping_ = QStringLiteral("daily");
    QDateTime start_, end_;
    std::vector<NativeHealthPoint> points_;
    QString loadedKey_;
    QString runningKey_;
    Generation metricRequest_;
    std::optional<QString> selectedID_;
    std::optional<QString> error_;
    bool loading_ = false;

    QComboBox* metricPicker_;
    KitSegmentedControl* interval_;
    QDateEdit* from_;
    QDateEdit* through_;
    QWidget* results_ = nullptr;
    QVBoxLayout* resultsLayout_;
    NativeHealthBarChart* chart_ = nullptr;
};

} // namespace tessary
