#pragma once

#include "Tessary/features/google/QuibbCalendarScreens.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class MiniDesignAction;
class MiniDesignLoading;
class MiniDesignNotice;

// The page of one event of the assistant's calendar. It changes nothing itself: every action and
// every reply goes to the chat as an unsent draft.
class NativeQuibbCalendarDetail : public MiniAppPage {
    Q_OBJECT
public:
    // The page owns `screen`.
    explicit NativeQuibbCalendarDetail(QuibbEventScreen* screen, QWidget* parent = nullptr);

    QuibbCalendarEventStore& model() { return model_; }
    QWidget* sections() const { return sections_; }
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignAction* retry() const { return retry_; }
    MiniDesignLoading* loading() const { return loading_; }

    QString title() const override { return QStringLiteral("Event"); }

private:
    void render();
    void ask(QuibbCalendarEventStore::Action action);
    QWidget* eventSection(const QuibbCalendarEvent& event, QWidget* parent);
    QWidget* peopleSection(const std::vector<QuibbCalendarEvent::Person>& people, QWidget* parent);
    QWidget* responseSection(QWidget* parent);
    QWidget* actionsSection(QWidget* parent);

    QuibbEventScreen& screen_;
    QuibbCalendarEventStore& model_;
    MiniAppDetailPage* page_;
    MiniDesignLoading* loading_;
    QWidget* sections_ = nullptr;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
};

} // namespace tessary
