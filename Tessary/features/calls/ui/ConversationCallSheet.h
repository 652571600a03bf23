#pragma once

#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/calls/ConversationCallDestination.h"

#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tessary {

class CallScreen;
class ConversationCallContent;
class ConversationCallStore;

// One assistant phone call, live while it lasts and as a record afterwards: opening, unavailable
// with a way to try again, or the call itself. It draws its screen's store and the name its screen
// found among the user's contacts, and hands a retry back to the screen.
class ConversationCallSheet : public QWidget {
    Q_OBJECT
public:
    enum class Face { loading, unavailable, call };

    explicit ConversationCallSheet(CallScreen& screen, QWidget* parent = nullptr);

    CallScreen& screen() const { return screen_; }
    const ConversationCallDestination& destination() const;
    ConversationCallStore& store() const;
    ConversationCallContent* content() const { return content_; }
    Face face() const;
    const std::optional<QString>& matchedName() const;
    int revision() const;
    // The session, the retry count and the scene phase: the run starts over when it changes.
    QString runKey() const;
    QString nameKey() const;

    void setScenePhase(ScenePhase phase);
    void retry();

signals:
    // The "Close" button, or the session changed under the sheet.
    void closeRequested();

private:
    void refreshFace();

    CallScreen& screen_;
    QStackedLayout* faces_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* unavailable_ = nullptr;
    ConversationCallContent* content_ = nullptr;
};

} // namespace tessary
