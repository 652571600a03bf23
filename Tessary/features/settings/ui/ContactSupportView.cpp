#include "Tessary/features/settings/ui/ContactSupportView.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/state/AnalyticsScreenTracking.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace tessary {

FAQPageView::FAQPageView(QUrl address, Clock& clock, QWidget* parent)
    : QWidget(parent), address_(std::move(address)), model_(new FAQPageModel(clock, this))
{
    // The loading indicator: a spinner and its label on a soft rounded panel.
    auto* loading = new KitPanel(Palette::surface(), 14, false, this);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(20, 20, 20, 20);
    loadingRow->addWidget(new ProgressSpinner(18, Palette::secondaryText(), loading));
    loadingRow->addWidget(new MiniDesignLabel(QStringLiteral("Loading FAQ"), MiniDesignText::font(TextStyle::body),
                                              Palette::primaryText(), loading));
    loading->setAccessibleName(QStringLiteral("Loading FAQ"));
    loading_ = loading;

    failure_ = new QWidget(this);
    auto* failure = new QVBoxLayout(failure_);
    failure->setAlignment(Qt::AlignCenter);
    failure->setSpacing(10);
    auto* symbol = new QLabel(failure_);
    symbol->setPixmap(SystemSymbol::icon(QStringLiteral("wifi.exclamationmark"), Palette::secondaryText().current(), 34)
                          .pixmap(44, 44));
    symbol->setAlignment(Qt::AlignCenter);
    failure->addWidget(symbol);
    auto* heading = new MiniDesignLabel(QStringLiteral("FAQ couldn’t load"), MiniDesignText::font(TextStyle::title2, QFont::DemiBold),
                                        Palette::primaryText(), failure_);
    heading->setAlignment(Qt::AlignCenter);
    failure->addWidget(heading);
    auto* description = new MiniDesignLabel(QStringLiteral("Check your connection and try again."),
                                            MiniDesignText::font(TextStyle::body), Palette::secondaryText(), failure_);
    description->setAlignment(Qt::AlignCenter);
    failure->addWidget(description);
    retry_ = new QPushButton(QStringLiteral("Try again"), failure_);
    openFromFailure_ = new QPushButton(QStringLiteral("Open in browser"), failure_);
    failure->addWidget(retry_, 0, Qt::AlignCenter);
    failure->addWidget(openFromFailure_, 0, Qt::AlignCenter);
    connect(retry_, &QPushButton::clicked, model_, &FAQPageModel::retry);
    connect(openFromFailure_, &QPushButton::clicked, this, [this] { URLOpener::open(address_); });

    connect(model_, &FAQPageModel::reloadRequested, this, [this] {
        dismantleWebView();
        buildWebView();
    });
    connect(model_, &FAQPageModel::changed, this, &FAQPageView::sync);
    buildWebView();
    sync();
}

FAQPageView::~FAQPageView()
{
    dismantleWebView();
}

void FAQPageView::buildWebView()
{
    // A profile without a storage name is off the record: cookies, caches and storage live in
    // memory and end with it.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    web_ = new QWebEngineView(this);
    web_->setPage(new QWebEnginePage(profile_, web_));
    web_->setObjectName(QStringLiteral("faq-web-content"));
    web_->lower();
    QWebEnginePage* page = web_->page();
    connect(page, &QWebEnginePage::loadingChanged, model_, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus: model_->onLoading(); break;
        case QWebEngineLoadingInfo::LoadSucceededStatus: model_->onFinished(); break;
        case QWebEngineLoadingInfo::LoadFailedStatus: model_->onFailed(); break;
        case QWebEngineLoadingInfo::LoadStoppedStatus: break; // cancelled, by another navigation for one
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, model_, [this] { model_->onFailed(); });
    web_->setUrl(address_);
    place();
    web_->show();
}

void FAQPageView::dismantleWebView()
{
    if (!web_)
        return;
    web_->page()->disconnect(model_);
    web_->stop();
    // The page goes before its profile.
    delete web_;
    web_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

void FAQPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FAQPageView::place()
{
    if (web_)
        web_->setGeometry(rect());
    failure_->setGeometry(rect());
    const QSize hint = loading_->sizeHint();
    loading_->setGeometry(QRect(QPoint(0, 0), hint).translated(rect().center() - QRect(QPoint(0, 0), hint).center()));
}

void FAQPageView::sync()
{
    const bool failed = model_->failed();
    if (web_) {
        // Hidden by opacity, not by hiding, so a retry's page keeps loading where it is.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(web_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(web_);
            web_->setGraphicsEffect(effect);
        }
        effect->setOpacity(failed ? 0.0 : 1.0);
        web_->setAttribute(Qt::WA_TransparentForMouseEvents, failed);
    }
    failure_->setVisible(failed);
    loading_->setVisible(!failed && model_->isLoading());
    loading_->raise();
    failure_->raise();
}

ContactSupportView::ContactSupportView(QPointer<AppState> appState, QString supportEmail, QUrl faqURL, Clock& clock,
                                       QWidget* parent)
    : QWidget(parent), appState_(std::move(appState)), supportEmail_(std::move(supportEmail))
{
    setWindowTitle(QStringLiteral("FAQ & Support"));
    new AnalyticsScreenTracking(this, appState_, AnalyticsScreen::contactSupport);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* actions = new QWidget(this);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(12, 6, 12, 6);
    row->addStretch(1);
    open_ = new QPushButton(SystemSymbol::icon(QStringLiteral("safari"), Palette::accent().current(), 15),
                            QStringLiteral("Open in browser"), actions);
    email_ = new QPushButton(SystemSymbol::icon(QStringLiteral("envelope"), Palette::accent().current(), 15),
                             QStringLiteral("Email support"), actions);
    for (QPushButton* button : {open_, email_}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    column->addWidget(actions);
    page_ = new FAQPageView(faqURL, clock, this);
    column->addWidget(page_, 1);
    connect(open_, &QPushButton::clicked, this, [faqURL] { URLOpener::open(faqURL); });
    connect(email_, &QPushButton::clicked, this, &ContactSupportView::emailSupport);
}

void ContactSupportView::emailSupport()
{
    const std::optional<QUuid> user = appState_ ? appState_->userID() : std::nullopt;
    const ContactSupportDiagnostics diagnostics = ContactSupportDiagnostics::current(user);
    if (const auto url = ContactSupport::supportMailURL(supportEmail_, diagnostics.text()))
        URLOpener::open(*url);
}

} // namespace tessary
