#include "Tessary/features/settings/ui/ContactSupportView.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/platform/WebEnginePart.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The failure view covers the page and whatever lies under the sheet.
void paintOpaque(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, Palette::background().current());
}

} // namespace

FAQPageView::FAQPageView(FAQPageStore* store, QUrl address, QWidget* parent)
    : QWidget(parent), address_(std::move(address)), model_(store)
{
    model_->setParent(this);
    // The loading indicator: a spinner and its label on a soft rounded panel.
    auto* loading = new KitPanel(Palette::surface(), 14, false, this);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(20, 20, 20, 20);
    loadingRow->addWidget(new ProgressSpinner(18, Palette::secondaryText(), loading));
    loadingRow->addWidget(new MiniDesignLabel(QStringLiteral("Loading FAQ"), MiniDesignText::font(TextStyle::body),
                                              Palette::primaryText(), loading));
    loading->setAccessibleName(QStringLiteral("Loading FAQ"));
    loading_ = loading;

    failure_ = new KitSurface(paintOpaque, this, {});
    auto* failure = new QVBoxLayout(failure_);
    failure->setAlignment(Qt::AlignCenter);
    failure->setSpacing(10);
    auto* symbol = new QLabel(failure_);
    setSymbolPicture(symbol, QStringLiteral("wifi.exclamationmark"), Palette::secondaryText(), 34, 44);
    symbol->setAlignment(Qt::AlignCenter);
    failure->addWidget(symbol);
    auto* heading =
        new MiniDesignLabel(QStringLiteral("FAQ couldn’t load"),
                            MiniDesignText::font(TextStyle::title2, QFont::DemiBold), Palette::primaryText(), failure_);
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
    connect(retry_, &QPushButton::clicked, model_, &FAQPageStore::retry);
    connect(openFromFailure_, &QPushButton::clicked, this, [this] { URLOpener::open(address_); });

    connect(model_, &FAQPageStore::reloadRequested, this, [this] {
        dismantleWebView();
        buildWebView();
    });
    connect(model_, &FAQPageStore::changed, this, &FAQPageView::sync);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { watchKeys(now); });
    sync();
}

void FAQPageView::open()
{
    if (!web_)
        buildWebView();
}

void FAQPageView::watchKeys(QWidget* focused)
{
    // The engine gives the keyboard to a child of its own making, and remakes it at will.
    if (web_ && focused && web_->widget()->isAncestorOf(focused))
        focused->installEventFilter(this);
}

bool FAQPageView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is the way back here as on every other page: the engine claims it as a shortcut override
    // and then keeps it, so it never reaches the page. Unclaimed, the window's shortcut or a holder that
    // claims it has it; the key press goes up from here.
    const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
                        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
    if (!escape)
        return QWidget::eventFilter(watched, event);
    event->ignore();
    if (event->type() == QEvent::KeyPress)
        QCoreApplication::sendEvent(this, event);
    return true;
}

FAQPageView::~FAQPageView()
{
    dismantleWebView();
}

void FAQPageView::buildWebView()
{
    // The engine loads with the first FAQ shown; without it the page fails at once.
    WebEnginePart* engine = WebEnginePart::shared();
    if (!engine) {
        QMetaObject::invokeMethod(model_, &FAQPageStore::onFailed, Qt::QueuedConnection);
        return;
    }
    web_ = engine->createPage({}, this);
    QWidget* widget = web_->widget();
    widget->setObjectName(QStringLiteral("faq-web-content"));
    widget->lower();
    const QPointer<FAQPageStore> model(model_);
    web_->setEvents({
        .started =
            [model] {
                if (model)
                    model->onLoading();
            },
        .succeeded =
            [model] {
                if (model)
                    model->onFinished();
            },
        .failed =
            [model] {
                if (model)
                    model->onFailed();
            },
    });
    emit pageMade(web_);
    place();
    widget->show();
}

void FAQPageView::dismantleWebView()
{
    if (!web_)
        return;
    web_->setEvents({});
    web_->blank();
    delete web_->widget();
    web_ = nullptr;
}

void FAQPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FAQPageView::place()
{
    if (web_)
        web_->widget()->setGeometry(rect());
    failure_->setGeometry(rect());
    const QSize hint = loading_->sizeHint();
    loading_->setGeometry(QRect(QPoint(0, 0), hint).translated(rect().center() - QRect(QPoint(0, 0), hint).center()));
}

void FAQPageView::sync()
{
    const bool failed = model_->failed();
    // The failure view, opaque and above it, hides the page without hiding it, so a page still coming keeps
    // loading where it is. No graphics effect on it: the engine paints its own widget, and an effect's
    // painter over it makes the two paint one device at once.
    if (web_)
        web_->widget()->setAttribute(Qt::WA_TransparentForMouseEvents, failed);
    failure_->setVisible(failed);
    loading_->setVisible(!failed && model_->isLoading());
    loading_->raise();
    failure_->raise();
}

ContactSupportView::ContactSupportView(FAQPageView* page, QUrl faqURL, QWidget* parent) : QWidget(parent), page_(page)
{
    setWindowTitle(QStringLiteral("FAQ & Support"));
    auto* column = flatColumn(this, 0);
    auto* actions = new QWidget(this);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(12, 6, 12, 6);
    row->addStretch(1);
    open_ = new QPushButton(QStringLiteral("Open in browser"), actions);
    setSymbolIcon(open_, QStringLiteral("safari"), Palette::accent(), 15);
    email_ = new QPushButton(QStringLiteral("Email support"), actions);
    setSymbolIcon(email_, QStringLiteral("envelope"), Palette::accent(), 15);
    for (QPushButton* button : {open_, email_}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    column->addWidget(actions);
    page_->setParent(this);
    column->addWidget(page_, 1);
    connect(open_, &QPushButton::clicked, this, [faqURL] { URLOpener::open(faqURL); });
    connect(email_, &QPushButton::clicked, this, &ContactSupportView::emailRequested);
}

} // namespace tessary
