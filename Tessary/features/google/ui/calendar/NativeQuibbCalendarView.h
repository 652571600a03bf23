#pragma once

#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarDetail.h"
#include "Tessary/features/google/QuibbCalendarScreens.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class GoogleReadPage;
class MiniAppPageStack;
class MiniAppDetailPage;
class MiniAppFootnote;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;
class NativeAgendaWeekPicker;

// The assistant's own calendar: one week at a time, every event or only open invitations,
// searchable, grouped by day; a row opens the event's page, "New event" asks the assistant.
class NativeQuibbCalendarView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    explicit NativeQuibbCalendarView(QuibbCalendarScreen* screen, QWidget* parent = nullptr);
    ~NativeQuibbCalendarView() override;

    QuibbCalendarAgendaStore& model() { return model_; }
    QuibbCalendarScreen& screen() { return screen_; }
    NativeAgendaWeekPicker* picker() const { return picker_; }
    QButtonGroup* modes() const { return modes_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* newEventButton() const { return newEvent_; }
    QWidget* rows() const { return rows_; }
    MiniDesignLoading* loadingView() const { return loading_; }
    MiniDesignNotice* failureNotice() const { return notice_; }
    MiniDesignAction* retryButton() const { return retry_; }
    QLabel* emptyLabel() const { return empty_; }
    MiniDesignNotice* coverageNotice() const { return coverage_; }
    QWidget* contentView() const { return content_; }
    NativeQuibbCalendarDetail* openDetail() const { return detail_; }

    // Opens the event's page over the week.
    void open(const QString& eventID);
    // Opens the e-mail and calendar settings over the week.
    void openEmailSettings();
    void back();

private:
    void render();
    void renderRows();
    QWidget* makeContent(QuibbCalendarAgendaStore::Content content);

    QuibbCalendarScreen& screen_;
    QuibbCalendarAgendaStore& model_;
    MiniAppPageStack* pages_;
    GoogleReadPage* weekPage_;
    MiniAppDetailPage* page_;
    QWidget* week_;
    QWidget* content_ = nullptr;
    std::optional<QuibbCalendarAgendaStore::Content> shown_;
    QPushButton* newEvent_;
    NativeAgendaWeekPicker* picker_;
    QLabel* account_;
    QButtonGroup* modes_;
    QLineEdit* search_;
    MiniAppFootnote* searchNote_;
    MiniDesignLoading* loading_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    QLabel* empty_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    MiniDesignNotice* coverage_;
    QPointer<NativeQuibbCalendarDetail> detail_;
};

} // namespace tessary
