/*
 * Shows one of three layers over a Google feature, as the gate decides: a loading skeleton, a page
 * about the connection, or the feature's own content. The constructor builds the layers once, and
 * render switches between them whenever the gate reports a change. The content comes from a
 * factory given by the caller and is made only when the gate first lets it show. Button, banner
 * link and return to the foreground all lead to the same check on the screen.
 */
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"

#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessary {

GoogleConnectionGateView::GoogleConnectionGateView(GoogleGateScreen* screen, Content content,
                                                   std::function<void()> manage, QWidget* parent)
    : QWidget(parent), screen_(*screen), gate_(screen->gate()), makeContent_(std::move(content))
{
    // The view becomes the screen's parent and so deletes it; gate_ is a reference obtained from
    // that screen and relies on it staying alive.
    screen->setParent(this);
    stack_ = new QStackedLayout(this);
    skeleton_ = new MiniDesignLoading(gate_.skeletonLabel(), 4, this);
    stack_->addWidget(skeleton_);

    page_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page_);
    title_ = new QLabel(page_);
    QFont titleFont(QStringLiteral("serif"));
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    message_ = new QLabel(page_);
    message_->setAlignment(Qt::AlignCenter);
    const auto check = [this] { screen_.check(); };
    tryAgain_ = new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                     std::nullopt, std::nullopt, check, page_);
    manage_ = new MiniDesignAction(
        QStringLiteral("Manage connection"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt,
        std::nullopt,
        [manage = std::move(manage)] {
            if (manage)
                manage();
        },
        page_);
    pageLayout->addStretch();
    pageLayout->addWidget(title_);
    pageLayout->addWidget(message_);
    pageLayout->addWidget(tryAgain_);
    pageLayout->addWidget(manage_);
    pageLayout->addStretch();
    stack_->addWidget(page_);

    holder_ = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    banner_ = new QLabel(QStringLiteral("Couldn’t refresh connection status. <a href=\"retry\">Retry</a>"), holder_);
    banner_->setContentsMargins(12, 12, 12, 12);
    // QLabel does not open links itself by default but emits linkActivated, so the href is only a
    // marker and the click runs the check.
    connect(banner_, &QLabel::linkActivated, this, check);
    holderLayout->addStretch();
    holderLayout->addWidget(banner_);
    stack_->addWidget(holder_);

    connect(&gate_, &ChangeNotifier::changed, this, &GoogleConnectionGateView::render);
    // Back in the foreground, the connection is checked again; leaving starts nothing.
    onForeground(this, [this] { screen_.check(); });
    render();
}

void GoogleConnectionGateView::refresh()
{
    screen_.refresh();
}

void GoogleConnectionGateView::render()
{
    switch (gate_.shows()) {
    case GoogleConnectionGate::Shows::skeleton: stack_->setCurrentWidget(skeleton_); break;
    case GoogleConnectionGate::Shows::connectionPage:
        title_->setText(gate_.pageTitle());
        message_->setText(gate_.pageMessage());
        tryAgain_->setEnabled(gate_.tryAgainEnabled());
        manage_->setVisible(gate_.offersManageConnection());
        stack_->setCurrentWidget(page_);
        break;
    case GoogleConnectionGate::Shows::content: {
        // Another account or session gets a new screen with fresh state.
        const QString identity = gate_.contentIdentity();
        // Content outlives a spell on another layer: going from account A to the skeleton and back
        // to A finds the same widget with its state. Going from A to B deletes it and calls the
        // factory again. This case relies on the gate having both a token and a summary, as both
        // are dereferenced.
        if (!content_ || identity != identity_) {
            delete content_;
            identity_ = identity;
            content_ = makeContent_(*gate_.contentToken(), *gate_.summary(), holder_);
            // Index 0 puts the content above the spacer and the banner, and its stretch of 1
            // against the spacer's 0 gives it the free height.
            static_cast<QVBoxLayout*>(holder_->layout())->insertWidget(0, content_, 1);
        }
        stack_->setCurrentWidget(holder_);
        break;
    }
    }
    // Set for each layer, but the banner lives in the content layer and is seen only there.
    banner_->setVisible(gate_.showsRefreshBanner());
    tryAgain_->setEnabled(gate_.tryAgainEnabled());
    // Only missing access and a failed check; usable content reports its own outcome.
    report_.report(this, gate_.outcome());
}

} // namespace tessary
