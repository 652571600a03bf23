#pragma once

#include "Tessary/features/google/GoogleAgendaScreens.h"

#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class MiniDesignLoading;

// Shared frame of the two event pages: a scrolling reader page that loads on each appearance and keeps
// what it shows while a refresh fails.
class EventPage : public MiniAppScrollPage {
    Q_OBJECT
public:
    QString title() const override { return windowTitle(); }

    QLabel* failure() const { return failure_; }
    QPushButton* tryAgain() const { return tryAgain_; }
    MiniDesignLoading* skeleton() const { return skeleton_; }
    QWidget* content() const { return content_; }

protected:
    EventPage(MiniAppRead* read, const QString& loadingLabel, const QString& failureText, QWidget* parent);
    // Empties the content column for a redraw.
    QVBoxLayout* freshContent();
    void drawStates(bool skeleton, bool error);

    QLabel* line(const QString& text, bool secondary = false, bool caption = false, bool selectable = false);
    QWidget* section(const QString& title);
    // A line led by a symbol of the kit ("mappin" before a place).
    QWidget* symbolLine(const QString& symbol, const QString& text);

private:
    MiniDesignLoading* skeleton_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    QLabel* failure_;
    QPushButton* tryAgain_;
};

// One Outlook event, read by its id; its body as plain text.
class OutlookEventView : public EventPage {
    Q_OBJECT
public:
    // The view owns `screen`.
    OutlookEventView(OutlookEventScreen* screen, MiniAppSession& session, DeviceCalendar device = {},
                     QWidget* parent = nullptr);
    OutlookEventStore& model() { return model_; }

private:
    void render();

    OutlookEventStore& model_;
    MiniAppSession& session_;
    DeviceCalendar device_;
};

// One Google Calendar event, read by its calendar and event ids; "Join meeting" only for a safe link.
class NativeCalendarEventView : public EventPage {
    Q_OBJECT
public:
    using OpenURL = std::function<void(const QUrl&)>;

    // The view owns `screen`.
    NativeCalendarEventView(CalendarEventScreen* screen, MiniAppSession& session, DeviceCalendar device = {},
                            OpenURL openURL = {}, QWidget* parent = nullptr);
    CalendarEventStore& model() { return model_; }
    MiniDesignAction* joinMeeting() const;

private:
    void render();

    CalendarEventStore& model_;
    MiniAppSession& session_;
    DeviceCalendar device_;
    OpenURL openURL_;
    QPointer<MiniDesignAction> join_;
};

} // namespace tessary
