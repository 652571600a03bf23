#include "Tessary/features/chat/ui/ConversationContextCard.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniAppIcon.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

namespace {

// A chip's text asks for its one line and wraps only when the row is narrower, and then between
// words: a joiner after each slash keeps a zone such as "Asia/Tokyo" on one line. Read aloud as written.
class ContextChipText : public MiniDesignLabel {
public:
    ContextChipText(const QString& text, const QFont& font)
        : MiniDesignLabel(QString(text).replace(QLatin1Char('/'), QStringLiteral("/\u2060")), font, Palette::label())
    {
        setAccessibleName(text);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(text()) + 1 + margins.left() + margins.right();
        return {width, heightForWidth(width)};
    }
};

} // namespace

ConversationContextCard::ConversationContextCard(ConversationSelectedContext context, std::function<void()> remove,
                                                 QWidget* parent)
    : QWidget(parent), context_(std::move(context)), remove_(std::move(remove)),
      artwork_(new MiniAppIcon(context_.connectorID, 24, artworkProvider(context_.connectorID)))
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    // With a remove button its 44-point frame supplies the trailing space.
    row->setContentsMargins(10, 6, remove_ ? 0 : 10, 6);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Centred by stretches rather than by alignment, which would hold the texts to one line's height.
    texts->addStretch();
    texts->addWidget(new ContextChipText(context_.title, MiniDesignText::font(TextStyle::subheadline, QFont::Medium)));
    if (showsSubtitle(context_)) {
        auto* subtitle = new ContextChipText(*context_.subtitle, MiniDesignText::font(TextStyle::caption));
        subtitle->setColour(Palette::label(), 0.75);
        texts->addWidget(subtitle);
    }
    texts->addStretch();
    row->addLayout(texts, 1);

    if (remove_) {
        removeButton_ = new KitSymbolButton(QStringLiteral("xmark"), TextStyle::caption, Palette::label(), 44);
        removeButton_->setAccessibleName(QStringLiteral("Remove attached context"));
        connect(removeButton_, &QAbstractButton::clicked, this, [this] {
            if (remove_)
                remove_();
        });
        row->addWidget(removeButton_, 0, Qt::AlignVCenter);
    }
    setAccessibleName(QStringLiteral("Attached context"));
    // As tall as its texts need at the width it gets: a title wrapped in a narrow row is not cut.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

bool ConversationContextCard::showsSubtitle(const ConversationSelectedContext& context)
{
    return context.subtitle && !context.subtitle->isEmpty();
}

std::optional<QString> ConversationContextCard::artworkProvider(const QString&)
{
    // Launcher connectors carry no backing service record yet, so no provider artwork applies.
    return std::nullopt;
}

void ConversationContextCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    KitPainting::fill(p, rect(), 14, KitPainting::faded(Palette::label().current(), 0.055));
}

} // namespace tessary
