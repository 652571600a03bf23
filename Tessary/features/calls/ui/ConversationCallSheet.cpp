/*
 * Shows one phone call as a stack of faces, one visible at a time: a spinner, an unavailable page
 * with a retry, and the call itself. The current face is never stored but worked out from the
 * store whenever that reports a change. The call face is built the first time the store has a call
 * and is kept from then on. Everything else passes straight through to the screen, which is held
 * by reference and must outlive the sheet.
 */
#include "Tessary/features/calls/ui/ConversationCallSheet.h"

#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/ui/ConversationCallContent.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/calls/ConversationCallStore.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessary {

ConversationCallSheet::ConversationCallSheet(CallScreen& screen, QWidget* parent) : QWidget(parent), screen_(screen)
{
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

    connect(&screen_.store(), &ConversationCallStore::changed, this, &ConversationCallSheet::refreshFace);
    // A name can be matched before the call face exists. Such a signal is dropped here, and
    // refreshFace() reads the current name when it builds the content.
    connect(&screen_, &CallScreen::matchedNameChanged, this, [this] {
        if (content_)
            content_->setContactName(screen_.matchedName());
    });
    connect(&screen_, &CallScreen::closeRequested, this, &ConversationCallSheet::closeRequested);
    // The store may already hold a call or a failure, and the connection above reports only later
    // changes, so the first face is chosen here.
    refreshFace();
}

const ConversationCallDestination& ConversationCallSheet::destination() const
{
    return screen_.destination();
}

ConversationCallStore& ConversationCallSheet::store() const
{
    return screen_.store();
}

const std::optional<QString>& ConversationCallSheet::matchedName() const
{
    return screen_.matchedName();
}

int ConversationCallSheet::revision() const
{
    return screen_.revision();
}

QString ConversationCallSheet::runKey() const
{
    return screen_.runKey();
}

QString ConversationCallSheet::nameKey() const
{
    return screen_.nameKey();
}

void ConversationCallSheet::setScenePhase(ScenePhase phase)
{
    screen_.setScenePhase(phase);
}

void ConversationCallSheet::retry()
{
    screen_.retry();
}

ConversationCallSheet::Face ConversationCallSheet::face() const
{
    // A call is tested before a failure: once the store holds a call, it stays on show even if
    // failed() is also true. With neither, the sheet is still loading.
    if (screen_.store().call())
        return Face::call;
    return screen_.store().failed() ? Face::unavailable : Face::loading;
}

void ConversationCallSheet::refreshFace()
{
    const Face now = face();
    // Built once. Later changes find `content_` set and only switch faces, so the page's own state
    // survives them.
    if (now == Face::call && !content_) {
        content_ = new ConversationCallContent(
            screen_.store(), screen_.playback(), [this] { return screen_.token(); }, [this] { retry(); },
            screen_.clock(), this);
        content_->setContactName(screen_.matchedName());
        faces_->addWidget(content_);
    }
    // `content_` cannot be null when the face is the call, because the block above has just made
    // sure of it.
    faces_->setCurrentWidget(now == Face::call          ? static_cast<QWidget*>(content_)
                             : now == Face::unavailable ? unavailable_
                                                        : loading_);
}

} // namespace tessary
