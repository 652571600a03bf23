/*
 * Turns the access state and the view's own running check into one of three faces, and shows that
 * face in a centred, scrolling column. New state enters through setAccess, setMotion and runCheck,
 * which store it and then call refresh. refresh derives the whole presentation again from the
 * stored fields and pushes it into the widgets, so no face keeps leftovers of the one before. The
 * constructor builds the widgets once and calls refresh last, because refresh uses the avatar,
 * labels, action row and sign-out button without null checks. The check action is the exception:
 * refresh creates it, and replaces it when its title changes.
 */
#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "QuibbCharacter/QuibbAvatarView.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/features/waitlist/WaitlistStyle.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

// The error is tested first and wins over the access value: an error with accessAllowed still
// unset gives the retry face, not the spinner. accessAllowed is then tested for presence, not for
// its value, so an answer of either kind gives the waitlist face.
AccessWaitlistPresentation AccessWaitlistPresentation::make(std::optional<bool> accessAllowed,
                                                            const std::optional<QString>& accessError, bool checking)
{
    AccessWaitlistPresentation p;
    if (accessError) {
        p.face = Face::retry;
        p.title = QStringLiteral("Let's try that again.");
        p.subtitle = APIErrorMessage::text(*accessError);
    } else if (!accessAllowed) {
        p.face = Face::checking;
        p.spinnerLabel = QStringLiteral("Checking access\u2026");
        // Leaves before the action fields are filled, so on this face the action title stays empty
        // and the action disabled, whatever checking says.
        return p;
    } else {
        p.face = Face::waitlist;
        p.title = QStringLiteral("I'm looking forward to meeting you.");
        p.subtitle = QStringLiteral("You're on the waitlist.");
    }
    // The waitlist and retry faces share this action. While a check runs it reads "Checking…",
    // busy and disabled; otherwise "Check access", idle and enabled. The title must differ between
    // the two for refresh to build a new action.
    p.actionTitle = checking ? QStringLiteral("Checking\u2026") : QStringLiteral("Check access");
    p.actionBusy = checking;
    p.actionEnabled = !checking;
    return p;
}

namespace {

MiniDesignLabel* makeLabel(const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(QString(), QFont(), colour, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AccessWaitlistView::AccessWaitlistView(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    // Created without a parent: setWidget below hands the page to the scroll area, which then owns
    // and deletes it.
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(28, 0, 28, 0);
    auto* column = new QWidget(page);
    // With 28 pixels of margin on each side, the column follows the page width until the page is
    // 416 wide (360 + 56); beyond that it stays at 360.
    column->setMaximumWidth(WaitlistStyle::columnMaxWidth);
    pageLayout->addWidget(column);
    scroll->setWidget(page);
    makeSeeThrough(scroll);

    auto* layout = flatColumn(column, 24);
    layout->addSpacing(32);
    // This stretch and its twin at the end share the spare height equally, which centres the
    // content vertically. When the window is too low they shrink to nothing, and the fixed 32
    // pixels still keep the content off the edges.
    layout->addStretch(1);

    avatar_ = new QuibbAvatarView(QuibbAvatarReaction::blink, false, false, QColor::fromRgbF(0.447f, 0.922f, 0.392f),
                                  1.75, false, column);
    layout->addWidget(avatar_, 0, Qt::AlignHCenter);

    spinner_ = makeLabel(Palette::secondaryText(), column);
    layout->addWidget(spinner_);

    auto* texts = new QWidget(column);
    auto* textLayout = flatColumn(texts, 16);
    title_ = makeLabel(Palette::primaryText(), texts);
    QFont titleFont(QStringLiteral("serif"));
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setPointSizeF(20);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    subtitle_ = makeLabel(Palette::secondaryText(), texts);
    textLayout->addWidget(title_);
    textLayout->addWidget(subtitle_);
    layout->addWidget(texts);

    // The action takes the column's full width up to its limit, centred.
    actionRow_ = new QWidget(column);
    actionRow_->setMaximumWidth(WaitlistStyle::actionMaxWidth);
    auto* actionLayout = new QVBoxLayout(actionRow_);
    actionLayout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(actionRow_);

    QFont signOutFont;
    signOutFont.setWeight(QFont::Medium);
    auto* signOut = new KitTextButton(QString(), signOutFont, 44, 0, column);
    signOut->setInk(Palette::secondaryText());
    signOut->setAlignment(Qt::AlignCenter);
    signOut_ = signOut;
    connect(signOut_, &QAbstractButton::clicked, this, &AccessWaitlistView::pressSignOut);
    layout->addWidget(signOut_, 0, Qt::AlignHCenter);

    layout->addStretch(1);
    layout->addSpacing(32);
    refresh();
}

// Replaces both values together, so passing no error clears an earlier one. checking_ is left
// alone: an answer that arrives during a check changes the texts while the action stays busy until
// runCheck ends.
void AccessWaitlistView::setAccess(std::optional<bool> accessAllowed, std::optional<QString> accessError)
{
    accessAllowed_ = accessAllowed;
    accessError_ = std::move(accessError);
    refresh();
}

void AccessWaitlistView::setMotion(bool sceneActive, bool reduceMotion)
{
    sceneActive_ = sceneActive;
    reduceMotion_ = reduceMotion;
    refresh();
}

// The method is public, so it guards itself instead of relying on the disabled action: a second
// press during a check, or one on the checking face, does nothing. The task from runCheck is not
// kept; the coroutine runs on by itself.
void AccessWaitlistView::pressCheck()
{
    if (checking_ || presentation_.face == AccessWaitlistPresentation::Face::checking)
        return;
    runCheck();
}

QCoro::Task<> AccessWaitlistView::runCheck()
{
    // The view may be destroyed while the check is suspended, so the pointer is taken before the
    // await and tested after it, before any member is touched.
    QPointer<AccessWaitlistView> self(this);
    checking_ = true;
    refresh();
    // With no callback set nothing suspends: the action turns busy and back again within this one
    // call.
    if (actions_.checkAccess)
        co_await actions_.checkAccess();
    if (!self)
        co_return;
    checking_ = false;
    refresh();
}

void AccessWaitlistView::pressSignOut()
{
    if (actions_.signOut)
        actions_.signOut();
}

void AccessWaitlistView::refresh()
{
    presentation_ = AccessWaitlistPresentation::make(accessAllowed_, accessError_, checking_);
    const bool checkingFace = presentation_.face == AccessWaitlistPresentation::Face::checking;

    avatar_->setVisible(!checkingFace);
    // A hidden avatar is also told to stop moving, whatever the motion settings are.
    avatar_->setMoving(!checkingFace && AccessWaitlistPresentation::avatarMoving(sceneActive_, reduceMotion_));
    spinner_->setVisible(checkingFace);
    spinner_->setText(presentation_.spinnerLabel);
    // The parent holds both title and subtitle, so hiding it hides the two together.
    title_->parentWidget()->setVisible(!checkingFace);
    title_->setText(presentation_.title);
    subtitle_->setText(presentation_.subtitle);
    actionRow_->setVisible(!checkingFace);
    // A press on "Check access" thus replaces the action with a "Checking…" one, and the end of
    // the check replaces it again. On the checking face an existing action is kept in the hidden
    // row and reused if its title still fits.
    if (!checkingFace && (!action_ || action_->text() != presentation_.actionTitle)) {
        // The kit action's title is fixed at construction: a new title is a new action.
        // It may be the one being clicked right now: let it finish first.
        if (action_) {
            // The old action stays in the row's layout until it is really deleted; hiding it now
            // keeps it from taking up room beside the new one.
            action_->hide();
            action_->deleteLater();
        }
        action_ = new MiniDesignAction(
            presentation_.actionTitle, std::nullopt, MiniDesignActionKind::primary, presentation_.actionBusy,
            std::nullopt, std::nullopt, [this] { pressCheck(); }, actionRow_);
        actionRow_->layout()->addWidget(action_);
    }
    if (action_) {
        // Applied to a kept action as well as a new one, since its title can stay the same while
        // the other fields change.
        action_->setBusy(presentation_.actionBusy);
        action_->setEnabled(presentation_.actionEnabled);
    }
    signOut_->setText(presentation_.signOutTitle);
}

void AccessWaitlistView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

} // namespace tessary
