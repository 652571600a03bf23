#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tessary {

class HealthOverviewScreen;
class KitSegmentedControl;
class MiniAppPageStack;
class NativeHealthRecordsView;
class NativeHealthSummaryCard;

// The Summary tab: a card for each of up to six summarised metrics over the past seven days, and
// the three most recent workouts, as its screen holds them.
class NativeHealthOverview : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeHealthOverview(HealthOverviewScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Summary"); }
    HealthOverviewScreen& screen() const { return screen_; }
    void setStatus(const NativeHealthStatus& status, qint64 refresh);
    const std::vector<NativeHealthSummaryCard*>& cards() const { return cards_; }

signals:
    void selectMetric(const QString& identifier);
    void openRecord(const AppleHealthRecord& record);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    HealthOverviewScreen& screen_;
    std::vector<NativeHealthSummaryCard*> cards_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    int columns_ = 0;
};

// The Health reader: the backend's Health status decides between a skeleton, an error, the connect
// prompt and the Summary and Records tabs; the tabs load their own data.
class NativeHealthReaderView : public QWidget {
    Q_OBJECT
public:
    NativeHealthReaderView(NativeHealthServices services, QWidget* parent = nullptr);

    QCoro::Task<> loadStatus();
    QCoro::Task<> reloadAll();
    // The session's token changed: another account's status is never shown under it.
    void sessionChanged();
    void setTab(const QString& tab);
    void openMetric(const QString& identifier);
    void openRecord(const AppleHealthRecord& record);
    void openSettings();

    const std::optional<NativeHealthStatus>& status() const { return status_; }
    const std::optional<QString>& error() const { return error_; }
    qint64 refresh() const { return refresh_; }
    const QString& tab() const { return tab_; }
    NativeHealthOverview* overview() const { return overview_; }
    NativeHealthRecordsView* records() const { return records_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    MiniAppPageStack* stack() const;

    NativeHealthServices services_;
    std::optional<NativeHealthStatus> status_;
    std::optional<QString> loadedStatusOwner_;
    Generation statusRequest_;
    QString tab_ = QStringLiteral("summary");
    std::optional<QString> error_;
    qint64 refresh_ = 0;
    bool engineConnected_ = false;

    QVBoxLayout* layout_;
    QWidget* state_ = nullptr; // skeleton, error or connect prompt
    QWidget* connected_; // tabs and their content
    KitSegmentedControl* tabs_;
    QWidget* notice_ = nullptr;
    QVBoxLayout* noticeSlot_;
    QStackedWidget* pages_;
    NativeHealthOverview* overview_;
    NativeHealthRecordsView* records_;
    QLabel* lastSynced_;
};

} // namespace tessary
