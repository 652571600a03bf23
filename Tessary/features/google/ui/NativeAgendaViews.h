/*
 * Declares a week agenda as one provider-neutral widget with two subclasses, one fed by an Outlook
 * model and one by a Google Calendar model. The base holds the controls and the list, and takes
 * its content as the plain strings and flags passed to draw(). Day, query and retry events go the
 * other way, through pure virtual hooks that the subclasses override. Both subclasses hold their
 * model and a KeyedTask by value, so these live exactly as long as the view.
 */
#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/google/NativeCalendarAgendaModel.h"
#include "TessaryCore/google/NativeOutlookAgendaModel.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;

// The week strip over an agenda: the week of the bound day, whole-week moves, today, a day.
class NativeAgendaWeekPicker : public QWidget {
    Q_OBJECT
public:
    // The clock comes in as a function, so the strip can ask for the current time again instead of
    // keeping the moment it was built.
    NativeAgendaWeekPicker(DeviceCalendar device, std::function<QDateTime()> now, QWidget* parent = nullptr);

    void setDate(const QDateTime& date);
    const QDateTime& date() const { return date_; }
    const std::vector<QPushButton*>& dayButtons() const { return days_; }
    QPushButton* previousWeek() const { return previous_; }
    QPushButton* nextWeek() const { return next_; }
    QPushButton* today() const { return today_; }

signals:
    void dateChosen(const QDateTime& date);

private:
    void choose(const QDateTime& date);
    void render();

    DeviceCalendar device_;
    std::function<QDateTime()> now_;
    QDateTime date_;
    // The raw pointers have no default value, so the constructor must set them before render() or
    // an accessor reads one.
    QLabel* month_;
    QPushButton* previous_;
    QPushButton* today_;
    QPushButton* next_;
    std::vector<QPushButton*> days_;
};

// A week agenda, Outlook's or Google Calendar's: the strip, search, day sections and the states.
class NativeAgendaView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString detail;
    };
    struct Section {
        QString title;
        std::vector<Row> rows;
    };

    QListWidget* list() const { return list_; }
    NativeAgendaWeekPicker* picker() const { return picker_; }
    MiniDesignNotice* notice() const { return notice_; }

protected:
    // The subclass part does not exist while this constructor runs, so the pure virtual hooks must
    // not be called from it; a first load has to start in the subclass.
    NativeAgendaView(DeviceCalendar device, std::function<QDateTime()> now, const QString& loadingTitle, QWidget* parent);
    // Four flags of the same type stand side by side, so the compiler will not notice two swapped
    // arguments; keep the order skeleton, error, retryEnabled, empty.
    void draw(bool skeleton, bool error, bool retryEnabled, bool empty, const QString& emptyTitle,
              const QString& emptyMessage, const std::vector<Section>& sections, const QStringList& footer);
    virtual void dayChanged(const QDateTime& day) = 0;
    virtual void queryChanged(const QString& query, bool submitted) = 0;
    virtual void retry() = 0;

    DeviceCalendar device_;
    QVBoxLayout* header_;
    NativeAgendaWeekPicker* picker_;
    QLineEdit* search_;
    MiniDesignLoading* loading_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    MiniDesignEmpty* empty_;
    QListWidget* list_;
    QLabel* footer_;
};

class NativeOutlookAgendaView : public NativeAgendaView {
    Q_OBJECT
public:
    NativeOutlookAgendaView(OutlookClient& client, QString token, QString account,
                            NativeOutlookAgendaModel::TokenSource tokens, DeviceCalendar device,
                            std::function<QDateTime()> now, QWidget* parent = nullptr);
    NativeOutlookAgendaModel& model() { return model_; }

private:
    void dayChanged(const QDateTime& day) override;
    void queryChanged(const QString& query, bool submitted) override;
    void retry() override;
    void render();
    void runKeyed();
    void loadMoreAtEnd();

    // Members are destroyed in reverse order: task_ goes first, then model_, and the base with its
    // widgets last.
    NativeOutlookAgendaModel model_;
    KeyedTask task_;
};

class NativeCalendarAgendaView : public NativeAgendaView {
    Q_OBJECT
public:
    NativeCalendarAgendaView(GoogleCommunicationClient& client, QString token,
                             NativeCalendarAgendaModel::TokenSource tokens, DeviceCalendar device,
                             std::function<QDateTime()> now, QWidget* parent = nullptr);
    NativeCalendarAgendaModel& model() { return model_; }
    QComboBox* chooser() const { return chooser_; }

private:
    void dayChanged(const QDateTime& day) override;
    void queryChanged(const QString& query, bool submitted) override;
    void retry() override;
    void render();
    void runKeyed();

    NativeCalendarAgendaModel model_;
    KeyedTask task_;
    QComboBox* chooser_;
};

} // namespace tessary
