#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QDateTime>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QVBoxLayout;

namespace tessary {

class HealthMetricScreen;
class KitSegmentedControl;

// The bars of one metric over the range: the selected period full pink, the others half.
class HealthBarChart : public QWidget {
    Q_OBJECT
public:
    explicit HealthBarChart(QWidget* parent = nullptr);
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

// The page of one metric's summaries: the metric, interval and range it asks for, a chart, the
// selected period's details and the values as received. It draws its screen and hands it the input.
class NativeHealthMetricView : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit NativeHealthMetricView(HealthMetricScreen& screen, QWidget* parent = nullptr);

    QString title() const override;
    HealthMetricScreen& screen() const { return screen_; }
    HealthBarChart* chart() const { return chart_; }

private:
    void render();
    void rebuild();

    HealthMetricScreen& screen_;
    QString shownTitle_;
    QComboBox* metricPicker_;
    KitSegmentedControl* interval_;
    QDateEdit* from_;
    QDateEdit* through_;
    QWidget* results_ = nullptr;
    QVBoxLayout* resultsLayout_;
    HealthBarChart* chart_ = nullptr;
};

} // namespace tessary
