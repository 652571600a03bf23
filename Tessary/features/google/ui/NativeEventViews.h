#pragma once

#include "TessaryCore/google/NativeEventPagesModel.h"

#include "Tessary/ui/miniapp/MiniAppScrollPage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class AppState;
class MiniDesignAction;
class MiniDesignLoading;

using EventAskAction = std::function<void(const QuibbHandoff&)>;

// Shared frame of the two event pages: a scrolling reader page that loads on each appearance and keeps
// what it shows while a refresh fails.
class NativeEventPage : public MiniAppScrollPage, public MiniAppRead {
    Q_OBJECT
public:
    QString title() const override { return windowTitle(); }
    QString readKey() const override { return windowTitle(); }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

    QLabel* failure() const { return failure_; }
    QPushButton* tryAgain() const { return tryAgain_; }
    MiniDesignLoading* skeleton() const { return skeleton_; }
    QWidget* content() const { return content_; }

protected:
    NativeEventPage(const QString& loadingLabel, const QString& failureText, QWidget* parent);
    virtual void load(CancellationToken cancel) = 0;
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
class NativeOutlookEventView : public NativeEventPage {
    Q_OBJECT
public:
    NativeOutlookEventView(OutlookClient& client, QString id, QString token,
                           NativeOutlookEventModel::TokenSource tokens, AppState* appState, EventAskAction onAsk,
                           DeviceCalendar device = {}, QWidget* parent = nullptr);
    NativeOutlookEventModel& model() { return model_; }

protected:
    void load(CancellationToken cancel) override;

private:
    void render();

    NativeOutlookEventModel model_;
    QPointer<AppState> appState_;
    EventAskAction onAsk_;
    DeviceCalendar device_;
};

// One Google Calendar event, read by its calendar and event ids; "Join meeting" only for a safe link.
class NativeCalendarEventView : public NativeEventPage {
    Q_OBJECT
public:
    using OpenURL = std::function<void(const QUrl&)>;

    NativeCalendarEventView(GoogleCommunicationClient& client, QString calendarID, QString id, QString token,
                            QString account, bool writable, NativeCalendarEventModel::TokenSource tokens,
                            AppState* appState, EventAskAction onAsk, DeviceCalendar device = {}, OpenURL openURL = {},
                            QWidget* parent = nullptr);
    NativeCalendarEventModel& model() { return model_; }
    MiniDesignAction* joinMeeting() const;

protected:
    void load(CancellationToken cancel) override;

private:
    void render();

    NativeCalendarEventModel model_;
    QPointer<AppState> appState_;
    EventAskAction onAsk_;
    DeviceCalendar device_;
    OpenURL openURL_;
    QPointer<MiniDesignAction> join_;
};

} // namespace tessary
