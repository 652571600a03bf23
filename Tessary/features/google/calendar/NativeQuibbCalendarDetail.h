/*
 * Declares the page for one calendar event, which holds its model by value and builds separate
 * sections for the event, its people, the response and the actions. The page counts as read while
 * the model's loaded key equals the key asked for, so a changed load key makes a new read due.
 */
#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/QuibbCalendarDetailModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessary {

class AppState;
class MiniAppDetailPage;
class MiniDesignAction;
class MiniDesignLoading;
class MiniDesignNotice;

// The page of one event of the assistant's calendar. It changes nothing itself: every action and
// every reply goes to the chat as an unsent draft.
class NativeQuibbCalendarDetail : public MiniAppPage, public MiniAppRead {
    Q_OBJECT
public:
    NativeQuibbCalendarDetail(QuibbCalendarClient& client, QString id, AppState* appState,
                              QuibbCalendarDetailModel::TokenSource tokens,
                              std::function<void(const QuibbHandoff&)> onAsk, DeviceCalendar device = {},
                              QWidget* parent = nullptr);

    QuibbCalendarDetailModel& model() { return model_; }
    // Null until the first sections are assigned.
    QWidget* sections() const { return sections_; }
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignAction* retry() const { return retry_; }
    MiniDesignLoading* loading() const { return loading_; }

    QString title() const override { return QStringLiteral("Event"); }

    // A new account reads the event again.
    QString readKey() const override { return model_.loadKey(); }
    bool hasRead(const QString& key) const override { return model_.loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

private:
    void render();
    void ask(QuibbCalendarDetailModel::Action action);
    QWidget* eventSection(const QuibbCalendarEvent& event, QWidget* parent);
    QWidget* peopleSection(const std::vector<QuibbCalendarEvent::Person>& people, QWidget* parent);
    QWidget* responseSection(QWidget* parent);
    QWidget* actionsSection(QWidget* parent);

    QuibbCalendarDetailModel model_;
    // Turns null by itself if the app state is destroyed before the page, so test it before use.
    QPointer<AppState> appState_;
    std::function<void(const QuibbHandoff&)> onAsk_;
    // This pointer, `loading_`, `notice_` and `retry_` have no default value: the constructor must
    // set them before any accessor or `render` uses them.
    MiniAppDetailPage* page_;
    MiniDesignLoading* loading_;
    QWidget* sections_ = nullptr;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
};

} // namespace tessary
