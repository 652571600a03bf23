#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tessary {

class HealthOverviewScreen;
class HealthReaderScreen;
class KitSegmentedControl;
class MiniAppPageStack;
class HealthRecordsView;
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

// The Health reader: the status its screen holds decides between a skeleton, an error, the connect
// prompt and the Summary and Records tabs; the tabs read their own data.
class NativeHealthReaderView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeHealthReaderView(HealthReaderScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Health"); }
    HealthReaderScreen& screen() const { return screen_; }
    void setTab(const QString& tab);
    void openMetric(const QString& identifier);
    void openRecord(const AppleHealthRecord& record);
    void openSettings();

    const QString& tab() const { return tab_; }
    NativeHealthOverview* overview() const { return overview_; }
    HealthRecordsView* records() const { return records_; }

private:
    void rebuild();
    MiniAppPageStack* stack() const;

    HealthReaderScreen& screen_;
    QString tab_ = QStringLiteral("summary");

    QVBoxLayout* layout_;
    QWidget* state_ = nullptr; // skeleton, error or connect prompt
    QWidget* connected_; // tabs and their content
    KitSegmentedControl* tabs_;
    QWidget* notice_ = nullptr;
    QVBoxLayout* noticeSlot_;
    QStackedWidget* pages_;
    NativeHealthOverview* overview_;
    HealthRecordsView* records_;
    QLabel* lastSynced_;
};

} // namespace tessary
