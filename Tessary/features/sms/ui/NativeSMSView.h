#pragma once

#include "Tessary/features/sms/SmsServices.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/messaging/SmsInboxStore.h"

class QLineEdit;
#include <memory>

namespace tessary {

class KitTextButton;
class MiniDesignAction;
class PaintedListView;
class ScenePhaseWatcher;
class SmsStatusBlock;
class SmsInboxScreen;
class SmsThreadRows;

// The assistant's SMS inbox: its number on top (a press copies it), the search once there is
// something to search, the conversations as a painted list that asks for the next page as its end
// comes into view, and below them what the state calls for: the send-a-text action, progress,
// the failure with "Try again", or the empty card that leads to setting SMS up.
class NativeSMSView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeSMSView(SmsInboxScreen& screen, QWidget* parent = nullptr);
    ~NativeSMSView() override;

    QString title() const override { return QStringLiteral("SMS"); }

    SmsInboxScreen& screen() const { return screen_; }
    SmsInboxStore& model() { return model_; }
    PaintedListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    void openThread(int row);
    void openSetup();

private:
    void render();
    void renderStatus();
    void loadMoreAtEnd();
    void copyNumber();

    SmsInboxScreen& screen_;
    const SmsServices& services_;
    SmsInboxStore& model_;
    ScenePhaseWatcher* phase_ = nullptr;
    LoadOutcomeReport report_;
    KitTextButton* numberButton_ = nullptr;
    KitTextButton* retryNumber_ = nullptr;
    QWidget* searchBar_ = nullptr;
    QLineEdit* search_ = nullptr;
    PaintedListView* list_ = nullptr;
    SmsThreadRows* rows_ = nullptr;
    std::unique_ptr<SmsStatusBlock> status_;
    QWidget* footnote_ = nullptr;
};

} // namespace tessary
