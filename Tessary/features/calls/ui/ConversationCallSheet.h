#pragma once

#include "Tessary/features/calls/CallsFeature.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/calls/ConversationCallDestination.h"

#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tessary {

class CallsSheet;
class ConversationCallContent;
class ConversationCallStore;
class MiniDesignAction;

// One assistant phone call, live while it lasts and as a record afterwards. It follows the
// call only while the application is in front and someone is signed in, starts over for a
// retry, a new session or a return to the front, and looks up the other party among the
// user's contacts.
class ConversationCallSheet : public QWidget {
    Q_OBJECT
public:
    enum class Face { loading, unavailable, call };

    ConversationCallSheet(ConversationCallDestination destination, CallsServices services, QWidget* parent = nullptr);

    // Presents the sheet over the whole of `host`; it goes when closed or when the session changes.
    static CallsSheet* present(ConversationCallDestination destination, QWidget* host, CallsServices services = {});

    const ConversationCallDestination& destination() const { return destination_; }
    ConversationCallStore& store() const { return *store_; }
    ConversationCallContent* content() const { return content_; }
    Face face() const;
    const std::optional<QString>& matchedName() const { return matchedName_; }
    int revision() const { return revision_; }
    // The session, the retry count and the scene phase: the run starts over when it changes.
    QString runKey() const;
    QString nameKey() const;

    void setScenePhase(ScenePhase phase);
    void retry();

signals:
    // The "Close" button, or the session changed under the sheet.
    void closeRequested();

private:
    void updateRun();
    void updateNameLookup();
    QCoro::Task<> lookUpName(CancellationToken cancel);
    void refreshFace();
    std::optional<QString> token() const;

    ConversationCallDestination destination_;
    CallsServices services_;
    ConversationCallStore* store_ = nullptr;
    ScenePhase phase_;
    int revision_ = 0;
    std::optional<QString> matchedName_;

    KeyedTask run_;
    KeyedTask nameLookup_;

    QStackedLayout* faces_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* unavailable_ = nullptr;
    ConversationCallContent* content_ = nullptr;
};

} // namespace tessary
