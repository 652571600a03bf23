#pragma once

#include "Tessary/features/calls/ui/CallsSheet.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QListView;
class QAbstractButton;
class QPushButton;
class QStackedWidget;

namespace tessary {

class NavigationStack;

class CallsRows;
class CallsScreen;
class CallsStore;
class NativePhoneKeypad;

// The "Calls" screen's widgets: the assistant's phone calls and the saved live voice
// conversations, by day and newest first, with the type filter, search, paging, the call sheet,
// the saved conversation page, the keypad and a button that starts a live voice conversation.
// They draw the screen's store and hand what the user does back to the screen.
class NativeCallsView : public QWidget {
    Q_OBJECT
public:
    explicit NativeCallsView(CallsScreen& screen, QWidget* parent = nullptr);
    ~NativeCallsView() override;

    CallsScreen& screen() const { return screen_; }
    CallsStore& store() const { return *store_; }
    CallsRows& model() const { return *model_; }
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

    void takeAssistant();
    // In a window's navigation stack the page's bar items stand in the window's one bar.
    void joinWindowBar();

    CallsScreen& screen_;
    CallsStore* store_ = nullptr;
    CallsRows* model_ = nullptr;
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
    QPushButton* live_ = nullptr;
    QWidget* bar_ = nullptr;
    QWidget* barItems_ = nullptr;
    QAbstractButton* liveBack_ = nullptr;
    QPointer<NavigationStack> windowBar_;
};

} // namespace tessary
