#pragma once

#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QAbstractButton>

namespace tessary {

// One metric of the past seven days: its latest daily reading with unit and day, and a bar a day.
// The card is a button; its action is the holder's.
class NativeHealthSummaryCard : public QAbstractButton {
    Q_OBJECT
public:
    NativeHealthSummaryCard(NativeHealthCatalogEntry metric, QWidget* parent = nullptr);

    void setState(const std::vector<NativeHealthPoint>& points, std::optional<QString> timezone, bool loading,
                  bool failed);

    // What the body reads: the value, its unit and caption, or the one line of state.
    QString valueText() const { return value_; }
    QString unitText() const { return unit_; }
    QString caption() const { return caption_; }
    QString stateText() const { return state_; }
    bool drawsChart() const { return bool(domain_); }

    QSize sizeHint() const override { return {220, 200}; }
    QSize minimumSizeHint() const override { return {150, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NativeHealthCatalogEntry metric_;
    std::vector<NativeHealthPoint> points_;
    std::optional<QString> timezone_;
    std::optional<std::pair<QDateTime, QDateTime>> domain_;
    QString value_, unit_, caption_, state_;
};

} // namespace tessary
