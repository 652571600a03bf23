#pragma once

#include "Tessary/features/sms/SmsServices.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/messaging/SmsThreadStore.h"

#include <memory>

namespace tessary {

class PaintedListView;
class ScenePhaseWatcher;
class SmsStatusBlock;
class SmsMessageRows;
class SmsThreadScreen;

// One conversation: the bubbles oldest first in a painted list that starts at its end, older pages
// loaded as its top comes into view without moving what the reader looks at, the attachment links
// opened by the desktop, and the ask bar that hands the conversation to the chat.
class NativeSMSThreadView : public MiniAppPage {
    Q_OBJECT
public:
    NativeSMSThreadView(SmsThreadScreen& screen, std::optional<QString> displayName, QWidget* parent = nullptr);
    ~NativeSMSThreadView() override;

    QString title() const override;
    SmsThreadStore& model() { return model_; }
    PaintedListView* list() const { return list_; }
    // Opens the row's link at a point of the row, if one is there.
    bool openLinkAt(int row, QPoint inRow);

protected:
    // The pointer over a link shows that it acts.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The attachment whose link stands at a point of the row; none there.
    std::optional<SmsThreadStore::Attachment> linkAt(int row, QPoint inRow) const;
    void render();
    void loadOlderAtTop();
    void prepended(int count);

    SmsThreadScreen& screen_;
    const SmsServices& services_;
    std::optional<QString> displayName_;
    SmsThreadStore& model_;
    ScenePhaseWatcher* phase_ = nullptr;
    PaintedListView* list_ = nullptr;
    SmsMessageRows* rows_ = nullptr;
    std::unique_ptr<SmsStatusBlock> status_;
    bool loadingOlder_ = false;
    int beforePrepend_ = 0;
};

} // namespace tessary
