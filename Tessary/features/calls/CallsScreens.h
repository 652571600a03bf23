#pragma once

#include "Tessary/features/calls/CallsFeature.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/calls/CallsStore.h"
#include "TessaryCore/calls/ConversationCallStore.h"
#include "TessaryCore/calls/LiveCallDetailStore.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tessary {

class CallsSheet;
class NativeCallsView;
class ConversationCallSheet;
class NativeLiveCallDetailView;

// One assistant phone call outside its sheet's widgets. It follows the call only while the
// application is in front and someone is signed in, starts over for a retry, a new session or a
// return to the front, and looks up the other party among the user's contacts. The sheet owns its
// screen.
class CallScreen : public QObject {
    Q_OBJECT
public:
    // `services` complete.
    CallScreen(ConversationCallDestination destination, CallsServices services);
    // The call's sheet over a new screen.
    static ConversationCallSheet* sheet(ConversationCallDestination destination, CallsServices services,
                                        QWidget* parent = nullptr);
    // Presents the sheet over the whole of `host`; it goes when closed or when the session changes.
    static CallsSheet* present(ConversationCallDestination destination, QWidget* host, CallsServices services = {});

    const ConversationCallDestination& destination() const { return destination_; }
    ConversationCallStore& store() { return store_; }
    ConversationCallPlayback& playback() const { return *services_.playback; }
    Clock& clock() const { return *services_.clock; }
    std::optional<QString> token() const;
    const std::optional<QString>& matchedName() const { return matchedName_; }
    int revision() const { return revision_; }
    // The session, the retry count and the scene phase: the run starts over when it changes.
    QString runKey() const;
    QString nameKey() const;

    void setScenePhase(ScenePhase phase);
    void retry();

signals:
    void matchedNameChanged();
    // The session changed under the sheet.
    void closeRequested();

private:
    void updateRun();
    void updateNameLookup();
    QCoro::Task<> lookUpName(CancellationToken cancel);
    void showName(std::optional<QString> name);

    ConversationCallDestination destination_;
    CallsServices services_;
    ConversationCallStore store_;
    ScenePhase phase_;
    int revision_ = 0;
    std::optional<QString> matchedName_;
    KeyedTask run_;
    KeyedTask nameLookup_;
};

// One saved live voice conversation outside its page's widgets: the store, read while the page
// shows and the application is in front, the session and the assistant's name it shows.
class LiveCallDetailScreen : public QObject {
    Q_OBJECT
public:
    // `services` complete.
    LiveCallDetailScreen(QString id, std::function<void()> onStartLive, CallsServices services);
    // The conversation's page over a new screen.
    static NativeLiveCallDetailView* page(QString id, std::function<void()> onStartLive, CallsServices services,
                                          QWidget* parent = nullptr);

    LiveCallDetailStore& store() { return store_; }
    QString assistantName() const;

    // The page's input.
    void setShown(bool shown) { store_.setShown(shown); }
    void refresh();
    void openLink(const QUrl& url);
    void startLive();

signals:
    void assistantChanged();

private:
    std::function<void()> onStartLive_;
    CallsServices services_;
    LiveCallDetailStore store_;
};

// The "Calls" screen outside its widgets: the store of phone calls and saved conversations, read
// while the screen shows and the application is in front, the session and the assistant's name,
// and the call sheet and saved conversation it opens.
class CallsScreen : public QObject {
    Q_OBJECT
public:
    // `services` complete.
    CallsScreen(std::function<void()> onStartLive, std::function<void(const QuibbHandoff&)> onAsk,
                CallsServices services);
    // The screen's widgets over a new screen.
    static NativeCallsView* page(std::function<void()> onStartLive, std::function<void(const QuibbHandoff&)> onAsk,
                                 CallsServices services = {}, QWidget* parent = nullptr);

    CallsStore& store() { return store_; }
    Clock& clock() const { return *services_.clock; }
    QString assistantName() const;
    QColor assistantTint() const;

    // The page's input.
    void setShown(bool shown) { store_.setShown(shown); }
    void refresh();
    void more();
    void startLive();
    void ask(const QuibbHandoff& handoff);
    // The call chosen, over `host`.
    CallsSheet* presentCall(const ConversationCallDestination& destination, QWidget* host);
    // The saved conversation chosen, as a page.
    NativeLiveCallDetailView* liveDetail(const QString& id, QWidget* parent);

signals:
    void assistantChanged();

private:
    void takeAppState();

    std::function<void()> onStartLive_;
    std::function<void(const QuibbHandoff&)> onAsk_;
    CallsServices services_;
    CallsStore store_;
};

} // namespace tessary
