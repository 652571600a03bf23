#pragma once

#include "Tessary/features/google/calendar/NativeQuibbCalendarDetail.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/QuibbCalendarAgendaModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class AppState;
class GoogleReadPage;
class MiniAppPageStack;
class MiniAppDetailPage;
class MiniAppFootnote;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;
class AgendaWeekPicker;

// The assistant's own calendar: one week at a time, every event or only open invitations,
// searchable, grouped by day; a row opens the event's page, "New event" asks the assistant.
class NativeQuibbCalendarView : public QWidget, public MiniAppRead {
    Q_OBJECT
public:
    struct Services {
        QuibbCalendarClient* calendar = nullptr;
        ConnectionsClient* connections = nullptr;
        AppState* appState = nullptr;
        QuibbCalendarAgendaModel::TokenSource tokens;
        std::function<void(const QuibbHandoff&)> onAsk;
        // The assistant's e-mail and calendar settings, which the set-up card opens over the week.
        std::function<QWidget*(QWidget* parent)> emailSettings;
        Clock* clock = nullptr;
        DeviceCalendar device;
    };

    explicit NativeQuibbCalendarView(Services services, QWidget* parent = nullptr);
    ~NativeQuibbCalendarView() override;

    QuibbCalendarAgendaModel& model() { return model_; }
    AgendaWeekPicker* picker() const { return picker_; }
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

    // The week's page reads the week, the mode and the account shown.
    QString readKey() const override { return model_.loadKey(); }
    bool hasRead(const QString& key) const override { return model_.loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

private:
    void render();
    void renderRows();
    QWidget* makeContent(QuibbCalendarAgendaModel::Content content);

    Services services_;
    QuibbCalendarAgendaModel model_;
    MiniAppPageStack* pages_;
    GoogleReadPage* weekPage_;
    MiniAppDetailPage* page_;
    QWidget* week_;
    QWidget* content_ = nullptr;
    std::optional<QuibbCalendarAgendaModel::Content> shown_;
    QPushButton* newEvent_;
    AgendaWeekPicker* picker_;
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
