#include "Tessary/features/health/ui/AppleHealthView.h"

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/health/AppleHealthCatalog.h"
#include "TessaryCore/health/AppleHealthSync.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QString privacyURL = QStringLiteral("https://tessary.app/privacy");

QColor secondary()
{
    return Palette::secondaryText().current();
}

QWidget* stack(QWidget* parent, const std::vector<QWidget*>& children, int spacing)
{
    auto* box = new QWidget(parent);
    QVBoxLayout* layout = HealthParts::column(box, spacing);
    for (QWidget* child : children) {
        child->setParent(box);
        layout->addWidget(child);
    }
    return box;
}

} // namespace

AppleHealthConnectView::AppleHealthConnectView(std::function<void()> dismiss, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(24);
    layout->addStretch();
    auto* empty = new MiniDesignEmpty(
        QStringLiteral("heart.fill"), QStringLiteral("Connect Health on iPhone or iPad"),
        QStringLiteral("On your iPhone or iPad, open Quibb → Settings → Connections → Desktop Health and choose what to "
                       "share. Your synced Health data will then be available in Quibb on your Mac."),
        std::nullopt, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), this);
    layout->addWidget(empty);
    auto* done = new MiniDesignAction(QStringLiteral("Done"), std::nullopt, MiniDesignActionKind::primary, false,
                                      std::nullopt, std::nullopt, [dismiss = std::move(dismiss)] {
                                          if (dismiss)
                                              dismiss();
                                      }, this);
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch();
}

AppleHealthView::AppleHealthView(AppleHealthSync& engine, bool settingsOnly, std::function<void()> dismiss,
                                 QWidget* parent)
    : QWidget(parent), engine_(&engine), settingsOnly_(settingsOnly), dismiss_(std::move(dismiss))
{
    setAccessibleName(QStringLiteral("Desktop Health"));
    layout_ = HealthParts::column(this, 0);
    connect(&engine, &AppleHealthSync::changed, this, &AppleHealthView::rebuild);
    rebuild();
}

void AppleHealthView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!engine_)
        return;
    QPointer<AppleHealthView> self(this);
    [](QPointer<AppleHealthView> self, QPointer<AppleHealthSync> engine) -> QCoro::Task<> {
        co_await engine->requestSync();
        if (!self || !engine || self->settingsOnly_)
            co_return;
        const auto& status = engine->status();
        if (status && status->connected)
            co_await engine->loadRecords(self->family_, false);
    }(self, engine_);
}

void AppleHealthView::rebuild()
{
    if (body_)
        body_->deleteLater();
    body_ = nullptr;
    if (!engine_)
        return;
    const auto& status = engine_->status();
    if (!status || !status->connected) {
        body_ = new AppleHealthConnectView(dismiss_, this);
        layout_->addWidget(body_);
        return;
    }
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    body_ = page;
    QVBoxLayout* column = page->column();

    std::vector<QWidget*> connection;
    connection.push_back(HealthParts::text(QStringLiteral("Desktop Health connected"), int(TextStyle::body),
                                           Palette::primaryText().current(), nullptr, true));
    if (status->last_synced_at)
        connection.push_back(HealthParts::text(QStringLiteral("Last successful sync: ") + *status->last_synced_at,
                                               int(TextStyle::footnote), Palette::primaryText().current(), nullptr));
    if (engine_->progress())
        connection.push_back(HealthParts::text(*engine_->progress(), int(TextStyle::footnote), secondary(), nullptr));
    connection.push_back(HealthParts::text(
        QStringLiteral("New Health data syncs from Quibb on your iPhone or iPad. Manage Health access on that device."),
        int(TextStyle::footnote), secondary(), nullptr));
    auto* disconnect = new MiniDesignAction(QStringLiteral("Disconnect and delete synced Health data"), std::nullopt,
                                            MiniDesignActionKind::destructive, false, std::nullopt, std::nullopt,
                                            [this] { confirmDisconnect(); });
    disconnect->setAccessibleName(QStringLiteral("Disconnect and delete synced Health data"));
    connection.push_back(disconnect);
    column->addWidget(new MiniAppSection(QStringLiteral("Connection"), stack(nullptr, connection, 6)));

    if (!settingsOnly_) {
        std::vector<QWidget*> available;
        for (const AppleHealthCoverage& coverage : status->coverage) {
            const HealthTypeDescriptor* type = AppleHealthCatalog::type(coverage.type_identifier);
            std::vector<QWidget*> lines{
                HealthParts::text(type ? type->name : coverage.type_identifier, int(TextStyle::body),
                                  Palette::primaryText().current(), nullptr),
                HealthParts::text(coverage.status + QStringLiteral(" · ") + coverage.granularity,
                                  int(TextStyle::caption), secondary(), nullptr)};
            if (coverage.earliest && coverage.through)
                lines.push_back(HealthParts::text(coverage.earliest->left(10) + QStringLiteral(" through ")
                                                      + coverage.through->left(10),
                                                  int(TextStyle::caption), Palette::primaryText().current(), nullptr));
            available.push_back(stack(nullptr, lines, 3));
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Available data"), stack(nullptr, available, 10)));

        std::vector<QWidget*> records;
        const QStringList families{QString(), QStringLiteral("workout"), QStringLiteral("sleep"), QStringLiteral("quantity")};
        auto* type = new KitSegmentedControl({QStringLiteral("All records"), QStringLiteral("Workout"),
                                              QStringLiteral("Sleep"), QStringLiteral("Measurements")},
                                             std::max(0, int(families.indexOf(family_))));
        type->setAccessibleName(QStringLiteral("Type"));
        connect(type, &KitSegmentedControl::chosen, this, [this, families](int index) {
            family_ = families.value(index);
            if (engine_)
                engine_->loadRecords(family_, false);
        });
        records.push_back(type);
        for (const AppleHealthRecord& record : engine_->records()) {
            const HealthTypeDescriptor* known = AppleHealthCatalog::type(record.type_identifier);
            records.push_back(stack(nullptr,
                                    {HealthParts::text(known ? known->name : NativeHealthDisplay::capitalisedWords(record.family),
                                                       int(TextStyle::body), Palette::primaryText().current(), nullptr),
                                     HealthParts::text((record.start ? record.start->left(10) : QStringLiteral("Current"))
                                                           + QStringLiteral(" · ") + record.source,
                                                       int(TextStyle::caption), secondary(), nullptr)},
                                    2));
        }
        if (engine_->nextOffset()) {
            auto* more = new MiniDesignAction(QStringLiteral("Load more"), std::nullopt, MiniDesignActionKind::secondary,
                                              false, std::nullopt, std::nullopt, [this] {
                                                  if (engine_)
                                                      engine_->loadRecords(family_, true);
                                              });
            more->setAccessibleName(QStringLiteral("Load more"));
            records.push_back(more);
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Records"), stack(nullptr, records, 8)));
    }

    if (engine_->error())
        column->addWidget(HealthParts::text(*engine_->error(), int(TextStyle::body), Palette::destructive().current(), nullptr));
    column->addWidget(HealthParts::text(
        QStringLiteral("You choose access in the Health permission screens on your iPhone or iPad. Missing records may mean no data or limited "
                       "access. Health data is read-only; Quibb does not change your Health records."),
        int(TextStyle::footnote), secondary(), nullptr));
    auto* privacy = new MiniDesignAction(QStringLiteral("Privacy policy"), std::nullopt, MiniDesignActionKind::secondary,
                                         false, std::nullopt, std::nullopt,
                                         [] { QDesktopServices::openUrl(QUrl(privacyURL)); });
    column->addWidget(privacy);
    column->addStretch();
    layout_->addWidget(page);
}

void AppleHealthView::confirmDisconnect()
{
    auto* alert = new KitAlert(QStringLiteral("Disconnect Desktop Health?"),
                               QStringLiteral("This deletes Health data stored in Quibb and stops future uploads. It does "
                                              "not delete records from Desktop Health or existing conversation history."),
                               this);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* confirm = alert->addButton(QStringLiteral("Disconnect and delete synced data"), KitAlert::Role::destructive);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QDialog::accepted, this, [this, alert, confirm] {
        if (alert->clickedButton() == confirm)
            disconnectConfirmed();
    });
    alert->open();
}

void AppleHealthView::disconnectConfirmed()
{
    if (engine_)
        engine_->disconnect();
}

} // namespace tessary
