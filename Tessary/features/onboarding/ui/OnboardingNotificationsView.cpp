/*
 * Builds the notifications step: an animated bell, a title and subtitle, a sample card, and two
 * buttons in a bottom bar. The bell turns one animated number, tilt_, into both rotation and
 * scale, and each new value asks for a repaint. The page itself holds no rules: both buttons only
 * call the store, which the view adopts as its child. Content and bar are built without a parent
 * and handed to OnboardingScrollLayout at the end.
 */
#include "Tessary/features/onboarding/ui/OnboardingNotificationsView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/onboarding/OnboardingNotificationsStore.h"
#include "Tessary/features/onboarding/OnboardingStyle.h"
#include "Tessary/features/onboarding/ui/AppIconMark.h"
#include "Tessary/features/onboarding/ui/OnboardingScrollLayout.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace S = OnboardingStyle;

NotificationBellBadge::NotificationBellBadge(QWidget* parent) : QWidget(parent)
{
    setFixedSize(S::bellBadge, S::bellBadge);
    // One swing: still for 0.3 s, up, held, and settled again from 0.7 s on.
    swing_.setDuration(S::bellSwingMs);
    // Keys are fractions of bellSwingMs, and values between two keys are interpolated in a
    // straight line: at 0.375, halfway from 0.3 to 0.45, the tilt is 0.5.
    swing_.setKeyValueAt(0.0, 0.0);
    swing_.setKeyValueAt(0.3, 0.0);
    swing_.setKeyValueAt(0.45, 1.0);
    swing_.setKeyValueAt(0.7, 1.0);
    swing_.setKeyValueAt(1.0, 0.0);
    connect(&swing_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        tilt_ = value.toDouble();
        update();
    });
}

QSize NotificationBellBadge::sizeHint() const
{
    return QSize(S::bellBadge, S::bellBadge);
}

// Starts the swing on shows made by the application, not on those the window system sends, such as
// a restore from minimised. With reduced motion tilt_ keeps its 0 and the bell is drawn at rest.
void NotificationBellBadge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !Theme::traits().reduceMotion)
        swing_.start();
}

void NotificationBellBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read once, so the disc, the bell and the dot are all resolved for the same theme within one
    // paint.
    const ThemeTraits traits = Theme::traits();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accentSoft().resolved(traits));
    painter.drawEllipse(rect());

    // The bell, rotated about its top centre and scaled about its centre.
    const double side = S::bellPoints;
    const QRectF bell(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    // Moving the origin to the pivot, turning and moving back makes the rotation hang from the top
    // centre. The painter applies the last call first, so the scaling below acts on the upright
    // bell and the rotation on the result.
    painter.translate(bell.center().x(), bell.top());
    painter.rotate(S::bellTiltDegrees * tilt_);
    painter.translate(-bell.center().x(), -bell.top());
    // Tilt 0 gives scale 1, tilt 1 gives bellScale, and 0.5 lies midway between them.
    const double scale = 1 + (S::bellScale - 1) * tilt_;
    painter.translate(bell.center());
    painter.scale(scale, scale);
    painter.translate(-bell.center());
    QPainterPath body;
    // Turns fractions of the bell's box into widget coordinates, so the shape follows bellPoints:
    // (0.5, 0.1) is the horizontal middle, a tenth of the way down.
    const auto at = [&bell](double x, double y) {
        return QPointF(bell.left() + x * bell.width(), bell.top() + y * bell.height());
    };
    // Runs from the crown down the left side, along the rim at 0.72 and up the mirrored right side
    // back to the start.
    body.moveTo(at(0.5, 0.1));
    body.cubicTo(at(0.25, 0.1), at(0.22, 0.35), at(0.22, 0.5));
    body.lineTo(at(0.18, 0.72));
    body.lineTo(at(0.82, 0.72));
    body.lineTo(at(0.78, 0.5));
    body.cubicTo(at(0.78, 0.35), at(0.75, 0.1), at(0.5, 0.1));
    // The clapper starts at 0.74, just below the rim at 0.72. The two shapes do not overlap, so
    // the path's odd-even fill leaves no hole.
    body.addEllipse(QRectF(at(0.42, 0.74), at(0.58, 0.88)));
    painter.setBrush(Palette::accent().resolved(traits));
    painter.drawPath(body);
    painter.setBrush(Palette::destructive().resolved(traits));
    // Drawn last to lie over the bell, and under the same transform, so the dot swings along with
    // it.
    painter.drawEllipse(QRectF(at(0.68, 0.08), at(0.9, 0.3)));
}

namespace {

// What a notification from the assistant looks like.
QWidget* sampleCard(QWidget* parent)
{
    auto* card = new KitPanel(Palette::surface(), S::sampleRadius, true, parent);
    auto* row = paddedRow(card, {14, 14, 14, 14}, 10);
    row->addWidget(new AppIconMark(S::sampleIcon, 8, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(new MiniDesignLabel(QStringLiteral("Quibb"),
                                        MiniDesignText::font(TextStyle::caption, QFont::DemiBold),
                                        Palette::primaryText(), card));
    // The stretch pushes "now" to the right edge of the card.
    head->addStretch(1);
    head->addWidget(new MiniDesignLabel(QStringLiteral("now"), MiniDesignText::systemFont(11, QFont::Normal),
                                        Palette::tertiaryText(), card));
    texts->addLayout(head);
    auto* body = new MiniDesignLabel(OnboardingNotificationsStore::sampleBody(),
                                     MiniDesignText::font(TextStyle::footnote), Palette::primaryText(), card);
    body->setWordWrap(true);
    texts->addWidget(body);
    // The texts take all the width the icon leaves, which gives the wrapped body its line length.
    row->addLayout(texts, 1);
    return card;
}

} // namespace

OnboardingNotificationsView::OnboardingNotificationsView(OnboardingNotificationsStore* store, QWidget* parent)
    : QWidget(parent), model_(store)
{
    model_->setParent(this);

    auto* content = new QWidget;
    auto* column = paddedColumn(content, {32, 0, 32, 0}, 0);
    column->addSpacing(S::topSpace);
    // This stretch and the equal one at the end share the spare height, which centres the block.
    // The fixed topSpace beside each remains when there is no height to spare.
    column->addStretch(1);
    bell_ = new NotificationBellBadge(content);
    column->addWidget(bell_, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* title = new MiniDesignLabel(OnboardingNotificationsStore::title(),
                                      MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                      Palette::primaryText(), content);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(10);
    auto* subtitle =
        new MiniDesignLabel(OnboardingNotificationsStore::subtitle(), MiniDesignText::font(TextStyle::subheadline),
                            Palette::secondaryText(), content);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setWordWrap(true);
    subtitle->setExtraLineSpacing(3);
    subtitle->setContentsMargins(8, 0, 8, 0);
    column->addWidget(subtitle);
    column->addSpacing(28);
    column->addWidget(sampleCard(content));
    column->addSpacing(S::topSpace);
    column->addStretch(1);

    auto* bar = new QWidget;
    auto* barLayout = paddedColumn(bar, {S::pageInset, 0, S::pageInset, 0}, 4);
    // The action holds a plain callback that Qt does not disconnect when the store is destroyed,
    // so it goes through a QPointer and does nothing once the store is gone.
    QPointer<OnboardingNotificationsStore> model(model_);
    enable_ = new MiniDesignAction(
        QStringLiteral("Enable Notifications"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt,
        std::nullopt,
        [model] {
            if (model)
                model->enableNotifications();
        },
        bar);
    barLayout->addWidget(enable_);
    notNow_ = new KitTextButton(QStringLiteral("Not now"), MiniDesignText::font(TextStyle::subheadline), 0, 0, bar);
    notNow_->setInk(Palette::secondaryText());
    notNow_->setPadding(QMargins(0, 14, 0, 14));
    notNow_->setAlignment(Qt::AlignCenter);
    notNow_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    barLayout->addWidget(notNow_);
    // This connection has the store as its receiver, so Qt drops it with the store and no guard is
    // needed.
    connect(notNow_, &KitTextButton::clicked, model_, &OnboardingNotificationsStore::notNow);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new OnboardingScrollLayout(content, bar, this));
}

} // namespace tessary
