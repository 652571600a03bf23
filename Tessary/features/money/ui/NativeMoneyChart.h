#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>
#include <vector>

namespace tessary {

// The month's cumulative money out by day, painted: this month's line over last month's, a legend
// naming them, the day axis under them (the amounts have no axis: the read-out says them), and the
// selected day marked. Pointer presses and drags, the arrow keys and the accessibility increase
// and decrease actions move the selected day; it repaints only when the series or the day changes.
class NativeMoneyChart : public QWidget {
    Q_OBJECT
public:
    explicit NativeMoneyChart(QWidget* parent = nullptr);

    void setSeries(std::vector<qint64> daily, std::vector<qint64> previous, QString currency);
    const std::vector<qint64>& daily() const { return daily_; }
    std::optional<qint64> selectedDay() const { return day_; }
    void setSelectedDay(std::optional<qint64> day);
    // One day later or earlier (the accessibility actions and the arrow keys).
    void step(bool increment);
    // "Through day N: amount".
    QString summary() const;
    QRectF plot() const;
    quint64 paints() const { return paints_; }
    // The lines the legend names, in order.
    struct Legend {
        QString title;
        QColor colour;
    };
    std::vector<Legend> legend() const;

    QSize sizeHint() const override;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int plotHeight = 170;
    static constexpr double previousInk = 0.25;
    static QFont labelFont();
    // The days across the plot: the longer of the two months.
    size_t days() const;
    void selectAt(double x);

    std::vector<qint64> daily_;
    std::vector<qint64> previous_;
    QString currency_;
    std::optional<qint64> day_;
    quint64 paints_ = 0;
};

} // namespace tessary
