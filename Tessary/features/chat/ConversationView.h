#pragma once

#include "Tessary/features/chat/ConversationScreen.h"
#include "Tessary/features/chat/ui/ConversationPresentationHost.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace tessary {

class AppState;
class ConversationDictationModel;
class ConversationHistoryView;
class ComposerView;
class ConversationComposerHost;
class ConversationReplySound;
class ConversationStatusRowsView;
class ConversationTimelineRows;
class ConversationTopBarView;
class QuibbComposerContextView;
class QuibbHeaderView;

// The chat screen of one chat: the timeline (or its empty state), the top bar with the assistant,
// the banners and notices, the context chips and the composer, the launchpad over it all, and the
// presentations the page asks for. The whole page takes dropped files.
class ConversationView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        AppState* appState = nullptr;
        ConversationStore* store = nullptr;
        std::optional<QUuid> chatID;
        // Ports of other parts of the application; absent ones stand still (no calls, no companion).
        ConversationScreenVoice* voice = nullptr;
        ConversationScreenCompanion* companion = nullptr;
        ConversationScreenDictation* dictation = nullptr;
        // The chat's composer dictation: the page's dictation (unless given above) and the
        // composer's microphone. Without one the composer offers no dictation.
        ConversationDictationModel* dictationModel = nullptr;
        // Effects the view can't do itself; the desktop's own are filled in where absent.
        ConversationScreenEffects effects;
        // The backend; the shared client's file download when absent.
        ConversationScreenNetwork network;
        ConversationLinkParsers parsers;
        ConversationPresenters presenters;
    };

    explicit ConversationView(Inputs inputs, QWidget* parent = nullptr);
    ~ConversationView() override;

    ConversationScreen* page() const { return page_; }
    ConversationTimelineRows* timelineModel() const { return model_; }
    ConversationHistoryView* history() const { return history_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* contentArea() const;
    ConversationTopBarView* topBar() const { return topBar_; }
    QuibbHeaderView* header() const { return header_; }
    ConversationStatusRowsView* statusRows() const { return statusAbove_; }
    ConversationStatusRowsView* voiceNoticeRow() const { return statusBelow_; }
    QuibbComposerContextView* contextStrip() const { return contextStrip_; }
    ComposerView* composer() const { return composer_; }
    ConversationComposerHost* composerHost() const { return composerHost_; }
    QWidget* composerArea() const { return composerArea_; }
    QWidget* launchpad() const { return launchpad_; }
    ConversationPresentationHost* presentations() const { return presentations_; }
    bool showsDropOutline() const { return dropOutline_; }

    // The container's launchpad: its state as it changes, and how the page asks to change it.
    void setLaunchpadOpen(bool open);

    // Brings every part in line with the page now (otherwise done on the next turn of the loop).
    void sync();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void scheduleSync();
    void place();
    void applicationStateChanged(Qt::ApplicationState state);

    std::unique_ptr<ConversationScreenStore> ownedStore_;
    std::unique_ptr<ConversationScreenDictation> ownedDictation_;
    std::unique_ptr<ConversationScreenVoice> ownedVoice_;
    ConversationScreen* page_ = nullptr;
    ConversationTimelineRows* model_ = nullptr;
    ConversationReplySound* sound_ = nullptr;

    QWidget* main_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* blank_ = nullptr;
    QWidget* empty_ = nullptr;
    ConversationHistoryView* history_ = nullptr;
    QWidget* composerArea_ = nullptr;
    ConversationStatusRowsView* statusAbove_ = nullptr;
    ConversationStatusRowsView* statusBelow_ = nullptr;
    QuibbComposerContextView* contextStrip_ = nullptr;
    ConversationComposerHost* composerHost_ = nullptr;
    ComposerView* composer_ = nullptr;
    ConversationTopBarView* topBar_ = nullptr;
    QuibbHeaderView* header_ = nullptr;
    QWidget* launchpad_ = nullptr;
    ConversationPresentationHost* presentations_ = nullptr;
    bool syncScheduled_ = false;
    bool dropOutline_ = false;
    std::optional<QString> tokenShown_;
    QString stripShown_;
};

} // namespace tessary
