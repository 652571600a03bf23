#pragma once

#include "Tessary/features/scheduled/ScheduledServices.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "TessaryCore/scheduled/ScheduledTimingStore.h"
#include "TessaryCore/scheduled/ScheduledTimeZoneList.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class MiniAppPageStack;
class PaintedListView;

// The zones the picker lists, by label, with the chosen one checked.
class ScheduledZoneRows : public QAbstractListModel {
    Q_OBJECT
public:
    ScheduledZoneRows(const ScheduledTimeZoneList& zones, QObject* parent = nullptr);
    void show(const QString& selection, const QString& search);
    const QString& zone(int row) const { return ids_[size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ScheduledTimeZoneList& zones_;
    std::vector<QString> ids_;
    QString selection_;
};

// "Time zone": every zone the platform knows, searched by city, name or identifier; a row chooses.
class ScheduledTimeZonePickerView : public QWidget {
    Q_OBJECT
public:
    ScheduledTimeZonePickerView(QString selection, DeviceCalendar device, std::function<void(const QString&)> chosen,
                                QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    PaintedListView* list() const { return list_; }
    ScheduledZoneRows& zones() { return model_; }
    void choose(int row);

private:
    QString selection_;
    ScheduledTimeZoneList zoneList_;
    ScheduledZoneRows model_;
    std::function<void(const QString&)> choose_;
    QLineEdit* search_;
    PaintedListView* list_;
};

// The timing editor: once, daily, on weekdays, weekly or on chosen days, at one time in one zone.
// "Continue in Quibb" checks the choice and hands it to the chat; nothing is scheduled here.
class ScheduledTimingView : public QWidget {
    Q_OBJECT
public:
    ScheduledTimingView(ScheduledServices services, std::optional<NativeSchedule> job, QString question,
                        QWidget* parent = nullptr);

    ScheduledTimingStore& model() { return model_; }
    QComboBox* repeatPicker() const { return repeat_; }
    QDateEdit* datePicker() const { return date_; }
    QTimeEdit* timePicker() const { return time_; }
    QAbstractButton* dayToggle(int day) const { return days_[size_t(day)]; }
    QAbstractButton* zoneButton() const { return zone_; }
    void openZonePicker();
    // The footer's action; true when it handed off.
    bool continueInQuibb();

signals:
    void handedOff();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void space(bool tight);

    // Below this height the editor lays its rows out tighter.
    static constexpr int tightBelow = 480;

    ScheduledServices services_;
    ScheduledTimingStore model_;
    MiniAppDetailPage* page_;
    QWidget* summary_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* column_;
    QComboBox* repeat_;
    QWidget* repeatRow_;
    QWidget* dayRow_;
    std::array<QAbstractButton*, 7> days_{};
    QWidget* dateRow_;
    QDateEdit* date_;
    QTimeEdit* time_;
    QWidget* timeRow_;
    QAbstractButton* zone_;
    QWidget* zoneRow_;
    QVBoxLayout* dayColumn_;
    QVBoxLayout* barColumn_;
    QVBoxLayout* footerColumn_;
    int roomySpacing_ = 0;
    bool tight_ = false;
    QWidget* notice_ = nullptr;
    QWidget* kept_ = nullptr; // says the schedule's own timing stays until another is chosen
    bool loaded_ = false;
    bool syncing_ = false;
};

// The timing editor in a sheet of its own, with "Cancel"; the time-zone picker is pushed inside it.
class ScheduledTimingSheet : public KitSheet {
    Q_OBJECT
public:
    ScheduledTimingSheet(ScheduledServices services, std::optional<NativeSchedule> job, QString question,
                         QWidget* parent = nullptr);

    ScheduledTimingView* editor() const { return editor_; }
    MiniAppPageStack* pages() const { return pages_; }

private:
    ScheduledTimingView* editor_;
    MiniAppPageStack* pages_;
};

} // namespace tessary
