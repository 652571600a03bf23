#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/scheduled/ScheduledRecords.h"

#include <QWidget>

class QVBoxLayout;

namespace tessary {

class MiniDesignBadge;

// A schedule's status: the label, in the kit's ink for an active schedule of this chat, grey otherwise.
MiniDesignBadge* scheduledStatusBadge(const NativeSchedule& schedule, QWidget* parent = nullptr);

// One symbol in a square: on a tile of the kit's pale accent in its ink, or bare in the tertiary colour
// (a chevron). Hidden from assistive technologies.
class ScheduledIconTile : public QWidget {
    Q_OBJECT
public:
    ScheduledIconTile(QString symbol, int side, double radius, double points, bool tile = true,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double radius_;
    double points_;
    bool tile_;
};

// One schedule of the list: its kind's tile, name, timing with its zone, status, and the chevron.
class ScheduledRow : public QWidget {
    Q_OBJECT
public:
    ScheduledRow(const NativeSchedule& schedule, const DeviceCalendar& device, QWidget* parent = nullptr);
    // The second line: the timing, " · ", and the zone's name.
    static QString timingLine(const NativeSchedule& schedule, const DeviceCalendar& device);
};

} // namespace tessary
