#pragma once

#include "Tessary/features/google/GoogleAgendaScreens.h"
#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/ui/style/Theme.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/CalendarAgendaStore.h"
#include "TessaryCore/google/OutlookAgendaStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCalendarWidget;
class QComboBox;
class QDialog;
class QToolButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class PaintedListView;

class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;
class AgendaRows;

// The week strip over an agenda: the week of the bound day, whole-week moves, today, a day.
class NativeAgendaWeekPicker : public QWidget {
    Q_OBJECT
public:
    NativeAgendaWeekPicker(DeviceCalendar device, std::function<QDateTime()> now, QWidget* parent = nullptr);

    void setDate(const QDateTime& date);
    const QDateTime& date() const { return date_; }
    const std::vector<QPushButton*>& dayButtons() const { return days_; }
    QPushButton* previousWeek() const { return previous_; }
    QPushButton* nextWeek() const { return next_; }
    QPushButton* today() const { return today_; }
    // "Choose calendar date": previous and next week, and "Choose date" for the date sheet.
    QToolButton* dateMenu() const { return menu_; }
    bool choosingDate() const { return choosing_.value(); }
    // Refused while the mini app is put away.
    void setChoosingDate(bool choosing);
    QDialog* dateSheet() const { return sheet_; }
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void dateChosen(const QDateTime& date);

private:
    void choose(const QDateTime& date);
    void render();

    DeviceCalendar device_;
    std::function<QDateTime()> now_;
    QDateTime date_;
    QLabel* month_;
    QPushButton* previous_;
    QPushButton* today_;
    QPushButton* next_;
    std::vector<QPushButton*> days_;
    QToolButton* menu_;
    NativeMiniAppPresentation<bool> choosing_;
    QDialog* sheet_;
    QCalendarWidget* calendar_;
};

// A week agenda, Outlook's or Google Calendar's: the strip, search, day sections and the states.
class AgendaView : public MiniAppPage {
    Q_OBJECT
public:
    QString title() const override { return windowTitle(); }
    PaintedListView* list() const { return list_; }
    AgendaRows* rows() const { return rows_; }
    NativeAgendaWeekPicker* picker() const { return picker_; }
    MiniDesignNotice* notice() const { return notice_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_; }
    // Opens the event of a list row, when the row is one.
    void open(int row);

protected:
    AgendaView(MiniAppRead* read, DeviceCalendar device, std::function<QDateTime()> now, const QString& loadingTitle,
               const DynamicColour& accent, double cardOpacity, QWidget* parent);
    // The states around the rows; the rows themselves follow the screen's model through `rows_`.
    void draw(bool skeleton, bool error, bool retryEnabled, bool empty, const QString& emptyTitle,
              const QString& emptyMessage, const QStringList& footer);
    virtual void dayChanged(const QDateTime& day) = 0;
    virtual void queryChanged(const QString& query, bool submitted) = 0;
    virtual void retry() = 0;
    // The event's page, given to the screen's page stack.
    virtual QWidget* eventPage(const QString& id) = 0;
    void report(std::optional<MiniAppLoadVisit::Outcome> outcome);

    DeviceCalendar device_;
    QVBoxLayout* header_;
    NativeAgendaWeekPicker* picker_;
    QLineEdit* search_;
    MiniDesignLoading* loading_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    MiniDesignEmpty* empty_;
    AgendaRows* rows_;
    PaintedListView* list_;
    QLabel* footer_;
    LoadOutcomeReport report_;
    std::optional<MiniAppLoadVisit::Outcome> outcome_;
};

class OutlookAgendaView : public AgendaView {
    Q_OBJECT
public:
    // The page owns `screen`.
    OutlookAgendaView(OutlookAgendaScreen* screen, QString account, DeviceCalendar device,
                      std::function<QDateTime()> now, MiniAppSession& session, QWidget* parent = nullptr);
    OutlookAgendaStore& model() { return model_; }

private:
    void dayChanged(const QDateTime& day) override;
    void queryChanged(const QString& query, bool submitted) override;
    void retry() override;
    QWidget* eventPage(const QString& id) override;
    void render();
    // The rows follow the store's events from here on.
    void followRows();
    void syncProgress();
    void loadMoreAtEnd();

    OutlookAgendaScreen& screen_;
    MiniAppSession& session_;
    OutlookAgendaStore& model_;
};

class CalendarAgendaView : public AgendaView {
    Q_OBJECT
public:
    // The page owns `screen`.
    CalendarAgendaView(CalendarAgendaScreen* screen, DeviceCalendar device, std::function<QDateTime()> now,
                       MiniAppSession& session, QString account = {}, QWidget* parent = nullptr);
    CalendarAgendaStore& model() { return model_; }
    QComboBox* chooser() const { return chooser_; }
    QPushButton* newEvent() const { return newEvent_; }
    MiniDesignNotice* calendarNotice() const { return calendarNotice_; }

private:
    void dayChanged(const QDateTime& day) override;
    void queryChanged(const QString& query, bool submitted) override;
    void retry() override;
    QWidget* eventPage(const QString& id) override;
    void render();
    // The rows follow the store's events from here on.
    void followRows();

    CalendarAgendaScreen& screen_;
    QString account_;
    MiniAppSession& session_;
    CalendarAgendaStore& model_;
    QComboBox* chooser_;
    QPushButton* newEvent_;
    MiniDesignNotice* calendarNotice_;
    MiniDesignAction* retryCalendars_;
};

} // namespace tessary
