#pragma once

#include "Tessary/features/calls/CallsFeature.h"
#include "Tessary/features/calls/ui/CallsSheet.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace tessary {

class NativeCallsListModel;
class NativeCallsStore;
class NativePhoneKeypad;

// The "Calls" screen: the assistant's phone calls and the saved live voice conversations, by
// day and newest first, with the type filter, search, paging, the call sheet, the saved
// conversation page, the keypad and a button that starts a live voice conversation.
class NativeCallsView : public QWidget {
    Q_OBJECT
public:
    NativeCallsView(std::function<void()> onStartLive, std::function<void(const QuibbHandoff&)> onAsk,
                    CallsServices services = {}, QWidget* parent = nullptr);
    ~NativeCallsView() override;

    NativeCallsStore& store() const { return *store_; }
    NativeCallsListModel& model() const { return *model_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    CallsSheet* keypadSheet() const { return keypadSheet_; }
    NativePhoneKeypad* keypad() const;
    CallsSheet* callSheet() const { return callSheet_; }
    NativeLiveCallDetailView* liveDetail() const { return liveDetail_; }
    // The blocks under the rows, by their model key, as shown now.
    QWidget* block(const QString& key) const;

    void pressKeypad();
    void pressStartLive();
    // Rebuilds the list from the store now instead of at the next turn of the event loop.
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    void refreshList();
    void syncPresentations();
    QWidget* makeBlock(int row);

    std::function<void()> onStartLive_;
    std::function<void(const QuibbHandoff&)> onAsk_;
    CallsServices services_;
    NativeCallsStore* store_ = nullptr;
    NativeCallsListModel* model_ = nullptr;
    bool refreshPending_ = false;
    LoadOutcomeReport outcome_;

    QStackedWidget* pages_ = nullptr;
    QButtonGroup* filter_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    QPointer<CallsSheet> keypadSheet_;
    QPointer<CallsSheet> callSheet_;
    QPointer<NativeLiveCallDetailView> liveDetail_;
    QWidget* livePage_ = nullptr;
};

} // namespace tessary
