/*
 * Builds a card that shows a handed-over context: optional artwork, title and scope on the left, a
 * remove button on the right. The pending flag selects the wording and object names, and the
 * context selects the artwork. The constructor sets all of this up once, and paintEvent only draws
 * the rounded background behind the child widgets. Removing is left to the owner: the button just
 * runs the callback.
 */
#include "Tessary/features/chat/ui/MiniDesignContextCard.h"

#include "Tessary/features/chat/ui/ConversationContextCard.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

// The object names differ between the two states as well as the texts, so a lookup by name can
// tell a suggested card from an attached one.
MiniDesignContextCardText MiniDesignContextCardText::of(bool pending)
{
    if (pending)
        return {QStringLiteral("Suggested context"), QStringLiteral("Dismiss suggested context"),
                QStringLiteral("quibb-held-summary"), QStringLiteral("quibb-held-remove")};
    return {QStringLiteral("Attached context"), QStringLiteral("Remove attached context"),
            QStringLiteral("quibb-context-summary"), QStringLiteral("quibb-context-remove")};
}

// A person is tested first, so a person context gets the person artwork even if its connector ID
// is known. An ID that find doesn't know gives no artwork.
MiniDesignContextCard::Artwork MiniDesignContextCard::artworkFor(const QuibbHandoff& context)
{
    if (context.isPerson())
        return Artwork::person;
    return NativeConnector::find(context.connectorID()) ? Artwork::connector : Artwork::none;
}

// Joins state, title and scope in that order: a pending context titled "Plans" with scope "Work"
// reads "Suggested context, Plans, Work".
QString MiniDesignContextCard::spokenSummary(const QuibbHandoff& context, bool pending)
{
    return QStringList{MiniDesignContextCardText::of(pending).stateName, context.title, context.scope()}.join(
        QStringLiteral(", "));
}

MiniDesignContextCard::MiniDesignContextCard(QuibbHandoff context, bool pending, bool removalDisabled,
                                             std::function<void()> remove, QWidget* parent)
    : QWidget(parent), remove_(std::move(remove)), summary_(new QWidget),
      removeButton_(new KitSymbolButton(QStringLiteral("xmark"), TextStyle::subheadline, Palette::secondaryLabel(), 44))
{
    const MiniDesignContextCardText text = MiniDesignContextCardText::of(pending);

    auto* summaryRow = paddedRow(summary_, {12, 12, 0, 12}, 10);
    switch (artworkFor(context)) {
    case Artwork::person: artwork_ = new MiniDesignPerson(QString(), 32); break;
    case Artwork::connector:
        artwork_ =
            new MiniAppIcon(context.connectorID(), 32, ConversationContextCard::artworkProvider(context.connectorID()));
        break;
    case Artwork::none: break;
    }
    if (artwork_)
        summaryRow->addWidget(artwork_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new MiniDesignLabel(context.title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                         Palette::label()));
    texts->addWidget(
        new MiniDesignLabel(context.scope(), MiniDesignText::font(TextStyle::caption), Palette::secondaryLabel()));
    // The stretch gives the texts all the width the artwork leaves.
    summaryRow->addLayout(texts, 1);
    summaryRow->setAlignment(texts, Qt::AlignVCenter);
    // Artwork of 32 with 12 of padding above and below needs only 56, so this minimum sets the
    // height unless the texts need more.
    summary_->setMinimumHeight(68);
    summary_->setObjectName(text.summaryID);
    summary_->setAccessibleName(spokenSummary(context, pending));

    removeButton_->setEnabled(!removalDisabled);
    removeButton_->setAccessibleName(text.removeLabel);
    removeButton_->setObjectName(text.removeID);
    connect(removeButton_, &QAbstractButton::clicked, this, [this] {
        // The card stays in place after the call; whoever owns it has to take it away.
        if (remove_)
            remove_();
    });

    // Both children were made without a parent; adding them to this card's row gives them one, and
    // with it an owner.
    auto* row = flatRow(this, 0);
    row->addWidget(summary_, 1);
    row->addWidget(removeButton_, 0, Qt::AlignVCenter);
    // Takes the width on offer but keeps to the height its contents ask for, so spare vertical
    // room doesn't stretch the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiniDesignContextCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    KitPainting::fill(p, rect(), 16, Palette::softFill().current());
    // Drawn after the fill and with the same radius of 16, so the border lies on top and follows
    // the same corners.
    KitPainting::strokeInside(p, rect(), 16, Palette::border().current());
}

} // namespace tessary
