#include "Tessary/features/calls/ui/ConversationCallSheet.h"

#include "Tessary/features/calls/ui/CallsSheet.h"
#include "Tessary/features/calls/ui/ConversationCallContent.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/calls/ConversationCallStore.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessary {

ConversationCallSheet::ConversationCallSheet(ConversationCallDestination destination, CallsServices services,
                                             QWidget* parent)
    : QWidget(parent), destination_(std::move(destination)), services_(services.completed(parent)),
      phase_(CallsFeature::currentScenePhase())
{
    store_ = new ConversationCallStore(services_.calls, *services_.clock, this);

    faces_ = new QStackedLayout(this);
    loading_ = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressSpinner(22, Palette::secondaryText(), loading_), 0, Qt::AlignHCenter);
    auto* opening =
        new MiniDesignLabel(QStringLiteral("Opening call\u2026"), MiniDesignText::font(TextStyle::subheadline),
                            Palette::secondaryText(), loading_);
    opening->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(opening);
    loadingLayout->addStretch(1);
    faces_->addWidget(loading_);

    unavailable_ = new QWidget(this);
    auto* unavailableLayout = new QVBoxLayout(unavailable_);
    unavailableLayout->addStretch(1);
    unavailableLayout->addWidget(new MiniDesignEmpty(QStringLiteral("phone"), QStringLiteral("Call unavailable"),
                                                     QString(), std::nullopt, std::nullopt, unavailable_));
    auto* again = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { retry(); }, unavailable_);
    again->setMaximumWidth(260);
    unavailableLayout->addWidget(again, 0, Qt::AlignHCenter);
    unavailableLayout->addStretch(1);
    faces_->addWidget(unavailable_);

    connect(store_, &ConversationCallStore::changed, this, [this] {
        refreshFace();
        updateNameLookup();
    });
    if (services_.appState) {
        connect(services_.appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field != AppState::Field::token)
                return;
            // Another session never looks at this call.
            matchedName_.reset();
            updateRun();
            updateNameLookup();
            emit closeRequested();
        });
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setScenePhase(CallsFeature::scenePhase(state)); });
    refreshFace();
    updateRun();
    updateNameLookup();
}

CallsSheet* ConversationCallSheet::present(ConversationCallDestination destination, QWidget* host,
                                           CallsServices services)
{
    auto* sheet = new CallsSheet(QStringLiteral("Quibb call"), QStringLiteral("Close"), QStringLiteral("xmark"), host);
    auto* view = new ConversationCallSheet(std::move(destination), services.completed(host), sheet);
    sheet->setContent(view);
    connect(sheet, &CallsSheet::dismissRequested, sheet, &CallsSheet::dismiss);
    connect(view, &ConversationCallSheet::closeRequested, sheet, &CallsSheet::dismiss);
    return sheet;
}

std::optional<QString> ConversationCallSheet::token() const
{
    return services_.appState ? services_.appState->token() : std::nullopt;
}

ConversationCallSheet::Face ConversationCallSheet::face() const
{
    if (store_->call())
        return Face::call;
    return store_->failed() ? Face::unavailable : Face::loading;
}

void ConversationCallSheet::refreshFace()
{
    const Face now = face();
    if (now == Face::call && !content_) {
        content_ = new ConversationCallContent(
            *store_, *services_.playback, services_.appState, [this] { retry(); }, *services_.clock, this);
        content_->setContactName(matchedName_);
        faces_->addWidget(content_);
    }
    faces_->setCurrentWidget(now == Face::call          ? static_cast<QWidget*>(content_)
                             : now == Face::unavailable ? unavailable_
                                                        : loading_);
}

void ConversationCallSheet::setScenePhase(ScenePhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    updateRun();
}

void ConversationCallSheet::retry()
{
    ++revision_;
    updateRun();
}

QString ConversationCallSheet::runKey() const
{
    return token().value_or(QString()) + u'-' + QString::number(revision_) + u'-' + scenePhaseName(phase_);
}

QString ConversationCallSheet::nameKey() const
{
    const std::optional<PhoneCallDetail>& call = store_->call();
    QString key = token().value_or(QString());
    if (call)
        key += call->callID + call->fromNumber.value_or(QString()) + call->toNumber.value_or(QString());
    return key;
}

void ConversationCallSheet::updateRun()
{
    if (!run_.moveTo(runKey()))
        return;
    const std::optional<QString> session = token();
    if (phase_ != ScenePhase::active || !session)
        return;
    store_->run(destination_.id, *session, run_.token());
}

void ConversationCallSheet::updateNameLookup()
{
    if (nameLookup_.moveTo(nameKey()))
        lookUpName(nameLookup_.token());
}

QCoro::Task<> ConversationCallSheet::lookUpName(CancellationToken cancel)
{
    QPointer<ConversationCallSheet> self(this);
    const auto show = [this](std::optional<QString> name) {
        matchedName_ = std::move(name);
        if (content_)
            content_->setContactName(matchedName_);
    };
    show(std::nullopt);
    const std::optional<QString> session = token();
    const std::optional<PhoneCallDetail>& call = store_->call();
    if (!session || !call)
        co_return;
    const std::optional<QString> number =
        call->direction == u"inbound" && call->fromNumber ? call->fromNumber : call->toNumber;
    if (!number)
        co_return;
    const std::shared_ptr<CallHistoryClient> client = services_.history;
    std::vector<NativeContactIdentityResult> results;
    try {
        auto pending =
            client->contactIdentities({{NativeContactIdentityQuery::Kind::phone, *number}}, *session, cancel);
        results = co_await std::move(pending);
    } catch (...) {
        co_return;
    }
    if (!self || cancel.isCancelled() || token() != session)
        co_return;
    show(results.empty() ? std::nullopt : results.front().matchedName());
}

} // namespace tessary
