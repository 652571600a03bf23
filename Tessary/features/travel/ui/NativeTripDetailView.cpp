#include "Tessary/features/travel/ui/NativeTripDetailView.h"

#include "Tessary/features/travel/NativeTripShareSheet.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripCardDelegate.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TransientNotice.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/travel/NativeTripText.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A hotel's photo, 170 high, filling the width with its aspect kept; a wash while it loads and
// nothing once it failed. Decoded by the artwork cache off the window's thread.
class TripPhoto : public QWidget {
public:
    TripPhoto(ConnectorArtworkCache& artwork, QUrl url, QWidget* parent)
        : QWidget(parent), artwork_(artwork), url_(std::move(url))
    {
        setFixedHeight(170);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&artwork_, &ConnectorArtworkCache::loaded, this, [this](const QUrl& loaded, int) {
            if (loaded == url_)
                sync();
        });
        sync();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        p.setClipPath(shape);
        const QImage photo = artwork_.image(url_, tripPhotoSide);
        if (photo.isNull()) {
            QColor wash = Palette::secondaryText().current();
            wash.setAlphaF(0.05f);
            p.fillRect(rect(), wash);
            return;
        }
        paintTripPhoto(p, QRectF(rect()), photo);
    }

private:
    void sync()
    {
        setVisible(artwork_.state(url_, tripPhotoSide) != ConnectorArtworkCache::State::failed);
        update();
    }
    ConnectorArtworkCache& artwork_;
    QUrl url_;
};

QLabel* tripLabel(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setAccessibleName(text);
    return label;
}

// A row of a facts panel: the label on the leading side, the value on the trailing side.
QWidget* factRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(tripLabel(label, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), row), 0,
                    Qt::AlignTop);
    // The value takes the rest of the row and wraps only when that is too narrow for it: a wrapped
    // label asks for a quarter of a line on its own.
    auto* shown = tripLabel(value, MiniDesignText::font(TextStyle::subheadline), Palette::primaryText(), row);
    shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A stretch, not an expanding policy: the row's height for its width then follows the width the
    // value gets.
    line->addWidget(shown, 1);
    row->setAccessibleName(label + QStringLiteral(", ") + value);
    return row;
}

// A section as its panel, tinted for flights, journeys and stays.
QWidget* factsPanel(const NativeTripSection& section, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    const bool tinted = section.title == u"Flight" || section.title == u"Journey" || section.title == u"Stay";
    if (tinted) {
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        QColor green = Palette::success().current();
        green.setAlphaF(0.05f);
        palette.setColor(QPalette::Window, green);
        panel->setPalette(palette);
    }
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    if (section.title == u"Flight") {
        const auto [airline, number] = tripCarrier(section);
        column->addWidget(tripLabel(airline, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                    Palette::primaryText(), panel));
        if (number)
            column->addWidget(
                tripLabel(*number, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), panel));
        const auto from = section.value(u"From");
        const auto to = section.value(u"To");
        if (from && to)
            column->addWidget(tripLabel(*from + QStringLiteral("  →  ") + *to,
                                        MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold),
                                        Palette::primaryText(), panel));
    } else {
        column->addWidget(tripLabel(section.title, MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                    Palette::primaryText(), panel));
    }
    for (const auto& fact : tripVisibleFacts(section)) {
        const auto shown = tripShownFact(fact);
        column->addWidget(factRow(shown.label, tripDateText(shown.value), panel));
    }
    if (section.stopDetails)
        for (const auto& stop : *section.stopDetails) {
            const auto [label, value] = tripStopRow(stop);
            column->addWidget(factRow(label, value, panel));
        }
    return panel;
}

// A collapsed group that shows its panel when opened.
QWidget* disclosure(const NativeTripSection& section, QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new KitDisclosureButton(section.title, group);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    QWidget* panel = factsPanel(section, group);
    panel->hide();
    column->addWidget(panel);
    QObject::connect(toggle, &QAbstractButton::toggled, panel, &QWidget::setVisible);
    return group;
}

} // namespace

NativeTripDetailView::NativeTripDetailView(TripScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), session_(screen.session())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // What the share menu is doing or did: at the end of the booking's status line, by what it speaks of.
    shareStatus_ = tripLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this);
    shareStatus_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shareStatus_->setWordWrap(true);
    shareStatus_->hide();
    shareNoteWhile_ =
        new TransientNotice(session_.services().clock ? *session_.services().clock : Clock::system(), this);
    connect(shareNoteWhile_, &TransientNotice::ended, this, [this] { setShareNote(std::nullopt); });
    share_ = new QToolButton(this);
    setSymbolIcon(share_, QStringLiteral("square.and.arrow.up"), Palette::primaryText(), 17);
    share_->setAccessibleName(QStringLiteral("Share trip"));
    share_->setToolTip(QStringLiteral("Share trip"));
    share_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(share_);
    setSymbolIcon(menu->addAction(QStringLiteral("Share itinerary"), this, [this] { prepareShare(false); }), menu,
                  QStringLiteral("photo"), Palette::primaryText(), 15);
    setSymbolIcon(menu->addAction(QStringLiteral("Save as PDF"), this, [this] { prepareShare(true); }), menu,
                  QStringLiteral("doc"), Palette::primaryText(), 15);
    share_->setMenu(menu);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    connect(&screen_, &TripScreen::changed, this, &NativeTripDetailView::render);
    connect(&screen_, &TripScreen::accountChanged, this, &NativeTripDetailView::reset);
    if (session_.services().artwork)
        connect(session_.services().artwork, &ConnectorArtworkCache::loaded, this, [this] { update(); });
    render();
}

const std::optional<NativeTripDetail>& NativeTripDetailView::data() const
{
    return screen_.data();
}

bool NativeTripDetailView::loading() const
{
    return screen_.loading();
}

const std::optional<QString>& NativeTripDetailView::error() const
{
    return screen_.error();
}

const std::optional<QString>& NativeTripDetailView::eligibilityError() const
{
    return screen_.eligibilityError();
}

NativeTripDetailView::~NativeTripDetailView()
{
    clearPreparedShare();
}

bool NativeTripDetailView::preparingShare() const
{
    return screen_.preparingShare();
}

bool NativeTripDetailView::shareEnabled() const
{
    return screen_.data() && !screen_.data()->items.empty() && !screen_.loading() && !screen_.preparingShare();
}

QWidget* NativeTripDetailView::barItem()
{
    return share_;
}

void NativeTripDetailView::hideEvent(QHideEvent* event)
{
    MiniAppPage::hideEvent(event);
    // Closed, or left for the list: what the share said is not said again on the way back.
    if (!event->spontaneous())
        setShareNote(std::nullopt);
}

void NativeTripDetailView::setShareNote(std::optional<QString> note)
{
    shareNote_ = std::move(note);
    if (shareNote_)
        shareNoteWhile_->show();
    else
        shareNoteWhile_->end();
    syncShare();
}

void NativeTripDetailView::load(bool checkEligibility)
{
    screen_.readAgain(checkEligibility);
}

void NativeTripDetailView::reset()
{
    copied_ = false;
    showShareError_ = false;
    shareNote_.reset();
    shareNoteWhile_->end();
    if (shareDialog_)
        shareDialog_->reject();
    clearPreparedShare();
    render();
}

void NativeTripDetailView::copyReference()
{
    if (!screen_.data() || !session_.services().pasteboard)
        return;
    session_.services().pasteboard->setText(screen_.data()->bookingReference, false);
    copied_ = true;
    render();
}

void NativeTripDetailView::clearPreparedShare()
{
    if (preparedShare_)
        preparedShare_->removeTemporaryFile();
    preparedShare_.reset();
}

void NativeTripDetailView::prepareShare(bool asPDF)
{
    if (!screen_.data() || !session_.token() || screen_.loading() || screen_.preparingShare())
        return;
    clearPreparedShare();
    setShareNote(std::nullopt);
    screen_.makeShare(asPDF, [this](std::optional<NativeTripSharePresentation> made) {
        presentShare(std::move(made));
        syncShare();
    });
    syncShare();
}

void NativeTripDetailView::syncShare()
{
    share_->setEnabled(shareEnabled());
    const QString status =
        screen_.preparingShare() ? QStringLiteral("Preparing itinerary…") : shareNote_.value_or(QString());
    shareStatus_->setText(status);
    shareStatus_->setAccessibleName(status);
    // Shown only in a booking's status line, never loose over the page.
    shareStatus_->setVisible(!status.isEmpty() && shareStatus_->parentWidget() != this);
}

void NativeTripDetailView::presentShare(std::optional<NativeTripSharePresentation> made)
{
    if (!made) {
        if (!isVisible())
            return;
        showShareError_ = true;
        auto* alert = new KitAlert(QStringLiteral("Couldn’t prepare itinerary"),
                                   QStringLiteral("Please try sharing again."), this);
        alert->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        connect(alert, &QDialog::finished, this, [this] { showShareError_ = false; });
        alert->open();
        return;
    }
    preparedShare_ = std::move(made);
    if (!isVisible() || !session_.services().pasteboard || !screen_.data()) {
        clearPreparedShare();
        return;
    }
    const QPointer<NativeTripDetailView> alive(this);
    shareDialog_ = NativeTripShareSheet::run(
        this, *preparedShare_, *session_.services().pasteboard,
        QStringLiteral("Trip ") + screen_.data()->bookingReference,
        [alive](const QString& note) {
            if (alive)
                alive->setShareNote(note);
        },
        [alive] {
            if (alive)
                alive->clearPreparedShare();
        });
}

QString NativeTripDetailView::eligibilityLine(const std::optional<QString>& checkedAt)
{
    // Whole seconds only: a fraction of a second is not the check's format.
    if (checkedAt && !checkedAt->contains(u'.'))
        if (const auto when = parseInternetDateTime(*checkedAt))
            return QStringLiteral("Eligibility checked ")
                   + formatAbbreviatedDateAtTime(*when, QTimeZone::systemTimeZone());
    return QStringLiteral("Refresh to check current change and refund eligibility.");
}

QStringList NativeTripDetailView::shownTexts() const
{
    QStringList texts;
    if (!shareStatus_->isHidden())
        texts << shareStatus_->text();
    if (!content_)
        return texts;
    for (const QLabel* label : content_->findChildren<QLabel*>())
        if (label != shareStatus_ && (!label->isHidden() || !label->parentWidget()->isHidden()))
            texts << label->text();
    for (const MiniDesignAction* action : content_->findChildren<MiniDesignAction*>())
        texts << action->text();
    return texts;
}

void NativeTripDetailView::render()
{
    // The share's line leaves the page that goes, for the status line of the one that comes.
    shareStatus_->setParent(this);
    syncShare();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(16);
    const DynamicColour primary = Palette::primaryText();
    const DynamicColour secondary = Palette::secondaryText();
    if (screen_.loading() && !screen_.data())
        column->addWidget(new NativeFinanceLoading(QStringLiteral("booking"), page));
    if (screen_.error())
        column->addWidget(new NativeFinanceError(
            *screen_.error(), [this] { load(false); }, page));
    if (screen_.data()) {
        const NativeTripDetail& d = *screen_.data();
        auto* reference = factRow(QStringLiteral("Booking"), d.bookingReference, page);
        column->addWidget(reference);
        auto* statusLine = new QHBoxLayout;
        statusLine->setSpacing(12);
        statusLine->addWidget(tripLabel(tripStatusLabel(d.status),
                                        MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                        d.status == u"completed" ? Palette::success() : primary, page),
                              0);
        shareStatus_->setParent(page);
        statusLine->addWidget(shareStatus_, 1);
        column->addLayout(statusLine);
        shareStatus_->setVisible(!shareStatus_->text().isEmpty());
        auto* copy = new MiniDesignAction(
            copied_ ? QStringLiteral("Reference copied") : QStringLiteral("Copy booking reference"),
            copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), MiniDesignActionKind::secondary,
            false, std::nullopt, std::nullopt, [this] { copyReference(); }, page);
        copy->setAccessibleName(copy->text());
        column->addWidget(copy);

        for (const auto& item : d.items) {
            column->addWidget(
                tripLabel(item.title, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), primary, page));
            if (d.items.size() >= 2)
                column->addWidget(tripLabel(tripStatusLabel(item.status), MiniDesignText::font(TextStyle::subheadline),
                                            secondary, page));
            if (const auto url = NativeFinanceFormat::secureURL(item.photoUrl, std::nullopt);
                url && session_.services().artwork)
                column->addWidget(new TripPhoto(*session_.services().artwork, *url, page));
            bool anySection = false;
            for (const auto& section : item.sections) {
                if (section.title == u"Changes & refunds")
                    continue;
                anySection = true;
                const bool panel =
                    section.title == u"Flight" || section.title == u"Journey" || section.title == u"Stay";
                column->addWidget(panel ? factsPanel(section, page) : disclosure(section, page));
            }
            if (item.sections.empty())
                column->addWidget(tripLabel(QStringLiteral("More details aren’t available yet."),
                                            MiniDesignText::font(TextStyle::subheadline), secondary, page));
            (void)anySection;
        }
        if (d.sections && !d.sections->empty()) {
            column->addWidget(tripLabel(QStringLiteral("Booking updates"),
                                        MiniDesignText::font(TextStyle::body, QFont::DemiBold), primary, page));
            for (const auto& section : *d.sections)
                column->addWidget(disclosure(section, page));
        }

        // Changes and refunds.
        auto* heading = new QHBoxLayout;
        heading->addWidget(tripLabel(QStringLiteral("Changes & refunds"),
                                     MiniDesignText::font(TextStyle::body, QFont::DemiBold), primary, page));
        heading->addStretch(1);
        if (screen_.loading())
            heading->addWidget(
                tripLabel(QStringLiteral("Checking…"), MiniDesignText::font(TextStyle::caption), secondary, page));
        auto* refresh = new QPushButton(QStringLiteral("Refresh"), page);
        setSymbolIcon(refresh, QStringLiteral("arrow.clockwise"), Palette::primaryText(), 13);
        refresh->setFont(MiniDesignText::font(TextStyle::caption));
        refresh->setEnabled(!screen_.loading());
        refresh->setAccessibleName(QStringLiteral("Refresh change and refund eligibility"));
        connect(refresh, &QPushButton::clicked, this, [this] { load(true); });
        heading->addWidget(refresh);
        column->addLayout(heading);
        column->addWidget(tripLabel(eligibilityLine(d.eligibilityCheckedAt), MiniDesignText::font(TextStyle::caption),
                                    secondary, page));
        if (screen_.eligibilityError())
            column->addWidget(
                tripLabel(*screen_.eligibilityError(), MiniDesignText::font(TextStyle::caption), secondary, page));
        for (const auto& item : d.items)
            for (const auto& section : item.sections) {
                if (section.title != u"Changes & refunds")
                    continue;
                if (d.items.size() >= 2)
                    column->addWidget(tripLabel(
                        item.title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold), primary, page));
                for (const auto& fact : section.facts)
                    column->addWidget(factRow(fact.label, tripDateText(fact.value), page));
            }
        if (!d.eligibilityCheckedAt)
            column->addWidget(tripLabel(QStringLiteral("Stored fare rules are estimates."),
                                        MiniDesignText::font(TextStyle::caption), secondary, page));
        column->addWidget(tripLabel(QStringLiteral("Quibb will recheck the terms before any change or refund."),
                                    MiniDesignText::font(TextStyle::caption), secondary, page));
        if (d.items.empty())
            column->addWidget(tripLabel(QStringLiteral("Booking details aren’t available yet."),
                                        MiniDesignText::font(TextStyle::subheadline), secondary, page));
        auto* discuss = new MiniDesignAction(
            QStringLiteral("Discuss this trip"), QStringLiteral("bubble.left"), MiniDesignActionKind::primary, false,
            std::nullopt, std::nullopt,
            [this] {
                if (screen_.data())
                    session_.ask(screen_.data()->handoff());
            },
            page);
        discuss->setAccessibleName(discuss->text());
        column->addWidget(discuss);
        if (std::any_of(d.items.begin(), d.items.end(), [](const auto& i) { return i.kind == u"flight"; }))
            column->addWidget(
                tripLabel(QStringLiteral("All times are local. For live flight status, check your airline."),
                          MiniDesignText::font(TextStyle::caption), secondary, page));
    }
    column->addStretch(1);
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    scroll_->setWidget(readableWidth(page, MiniDesignPageLayout::reader));
    makeSeeThrough(scroll_);
    content_ = page;
    scroll_->verticalScrollBar()->setValue(scrolled);
}

} // namespace tessary
