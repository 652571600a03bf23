#pragma once

#include "Tessary/features/calls/ui/CallsSheet.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"

#include <QAbstractButton>

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tessary {

class LiveCallDetailScreen;
class LiveCallDetailStore;

// One saved live voice conversation: the assistant's name, its length and start, a button that
// starts a new one, what the assistant shared during it and the saved transcript. Shared files
// open in a preview, or, when none can show them, in a sheet that saves a copy. It draws its
// screen's store and hands what the user does back to the screen.
class NativeLiveCallDetailView : public QWidget {
    Q_OBJECT
public:
    explicit NativeLiveCallDetailView(LiveCallDetailScreen& screen, QWidget* parent = nullptr);
    ~NativeLiveCallDetailView() override;

    const QString& id() const;
    LiveCallDetailScreen& screen() const { return screen_; }
    LiveCallDetailStore& store() const { return *store_; }
    CallsSheet* previewSheet() const { return preview_; }
    CallsSheet* unsupportedSheet() const { return unsupported_; }
    // What the page reads now, top to bottom, for tests.
    QStringList texts() const;
    // The buttons of the "Shared with you" list.
    QList<QAbstractButton*> sharedButtons() const;

    void startLive();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void syncSheets();
    LiveCallDetailScreen& screen_;
    LiveCallDetailStore* store_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<CallsSheet> preview_;
    QPointer<CallsSheet> unsupported_;
    LoadOutcomeReport outcome_;
};

} // namespace tessary
