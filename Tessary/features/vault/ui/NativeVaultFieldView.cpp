/*
 * Shows one field of a vault item as a row with its label, value, a copy button and, for a
 * concealed field, a reveal button. A plain value comes straight from the field, while a concealed
 * one is held by the row's own NativeVaultSecret and requested through the screen. Clicks do not
 * alter the display of a secret directly: the secret's changed signal calls render(), which
 * derives the whole row from the current state. The secret is cleared when the account changes,
 * when the window stops being active and when the row is destroyed.
 */
#include "Tessary/features/vault/ui/NativeVaultFieldView.h"

#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/vault/NativeVaultCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

// secret_ refers to the object held by ownedSecret_, so ownedSecret_ has to be declared, and thus
// initialised, before it.
NativeVaultFieldView::NativeVaultFieldView(VaultListScreen& screen, QString itemID, NativeVaultField field,
                                           QWidget* parent)
    : QWidget(parent), screen_(screen), session_(screen.session()), itemID_(std::move(itemID)),
      field_(std::move(field)), ownedSecret_(screen.secret()), secret_(*ownedSecret_)
{
    auto* column = new QVBoxLayout(this);
    // The divider under the row, 8 points below its last line.
    column->setContentsMargins(0, 4, 0, 4 + 8 + 1);
    column->setSpacing(4);
    auto* label =
        new MiniDesignLabel(field_.label, MiniDesignText::font(TextStyle::caption), vaultSecondaryTextColor(), this);
    label->setWordWrap(false);
    column->addWidget(label);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    value_ = new QLabel(this);
    value_->setTextFormat(Qt::PlainText);
    // A revealed secret is never selected: a selection is the desktop's primary selection, which any
    // program reads. It leaves only through Copy, marked secret and cleared after a minute.
    value_->setTextInteractionFlags(field_.concealed ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    value_->setFont(MiniDesignText::font(TextStyle::body));
    value_->setMinimumHeight(44);
    line->addWidget(value_, 1);
    if (field_.concealed) {
        reveal_ = new QToolButton(this);
        reveal_->setMinimumSize(44, 44);
        connect(reveal_, &QToolButton::clicked, this, &NativeVaultFieldView::reveal);
        line->addWidget(reveal_);
    }
    copy_ = new QToolButton(this);
    copy_->setMinimumSize(44, 44);
    setSymbolIcon(copy_, QStringLiteral("doc.on.doc"), vaultAccentColor(), 17);
    connect(copy_, &QToolButton::clicked, this, &NativeVaultFieldView::copy);
    line->addWidget(copy_);
    column->addLayout(line);
    status_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), vaultSecondaryTextColor(), this);
    status_->setWordWrap(false);
    column->addWidget(status_);
    connect(&secret_, &NativeVaultSecret::changed, this, &NativeVaultFieldView::render);
    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        plainCopied_ = false;
        secret_.clear();
    });
    // Becoming active again changes nothing; leaving the active state removes both the secret and
    // the copied mark.
    connect(&session_, &VaultSession::phaseChanged, this, [this] {
        if (session_.active())
            return;
        plainCopied_ = false;
        secret_.clear();
        render();
    });
    render();
}

NativeVaultFieldView::~NativeVaultFieldView()
{
    // Clearing comes before disconnecting, so a last render can still replace the shown value.
    // After that, no signal from the secret can reach a row that is being torn down, and the
    // label's text is emptied last.
    secret_.clear();
    disconnect(&secret_, nullptr, this, nullptr);
    value_->clear();
}

void NativeVaultFieldView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The divider takes the lowest pixel line: in a row 100 high it is drawn at y = 99, inside the
    // bottom margin and so clear of the content.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::separator().current());
}

QString NativeVaultFieldView::shownValue() const
{
    if (!field_.concealed)
        return field_.value.value_or(QString());
    if (!secret_.value())
        return bullets();
    // A card number reads in the groups printed on the card; a copy takes the digits alone.
    const QString& value = *secret_.value();
    return field_.role == NativeVaultCard::role(NativeVaultCard::number) ? NativeVaultCard::shownNumber(value) : value;
}

// Serves both Reveal and Hide: the request is the same whether or not the value is showing.
void NativeVaultFieldView::reveal()
{
    ask(false);
}

void NativeVaultFieldView::copy()
{
    if (field_.concealed) {
        ask(true);
        return;
    }
    // A plain field needs no request, so it is copied at once; a missing value is copied as an
    // empty string. The copied mark then stays until the account changes or the window leaves the
    // active state.
    session_.copySecret(field_.value.value_or(QString()));
    // The button keeps its name ("Copy") for a plain value; the row says it was copied.
    plainCopied_ = true;
    render();
}

// Nothing is returned here: progress, value and error arrive through secret_ and its changed
// signal.
void NativeVaultFieldView::ask(bool copy)
{
    screen_.reveal(secret_, itemID_, field_.id, copy);
}

// Can be called at any time, as it sets each part from scratch. A plain field's accessible name
// includes its value, as in "Website, example", while a concealed one reads "Password, hidden" or
// "Password, shown".
void NativeVaultFieldView::render()
{
    value_->setText(shownValue());
    // The value never reaches assistive technologies: they read the label and whether it is hidden.
    value_->setAccessibleName(
        field_.concealed ? field_.label + (secret_.value() ? QStringLiteral(", shown") : QStringLiteral(", hidden"))
                         : field_.label + QStringLiteral(", ") + field_.value.value_or(QString()));
    if (reveal_) {
        const bool shown = secret_.value().has_value();
        setSymbolIcon(reveal_, shown ? QStringLiteral("eye.slash") : QStringLiteral("eye"), vaultAccentColor(), 17);
        reveal_->setText(shown ? QStringLiteral("Hide") : QStringLiteral("Reveal"));
        reveal_->setToolTip(reveal_->text());
        reveal_->setAccessibleName(reveal_->text() + u' ' + field_.label);
    }
    const QString copyText = secret_.copied() ? QStringLiteral("Copied") : QStringLiteral("Copy");
    copy_->setText(copyText);
    copy_->setToolTip(copyText);
    copy_->setAccessibleName(copyText + u' ' + field_.label);
    // A plain field has no reveal button, hence the null test. Both buttons go back to icon only
    // here, so the wider style for a finished copy must be set after this loop.
    for (QToolButton* b : {reveal_, copy_})
        if (b) {
            b->setEnabled(!secret_.busy());
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    // Copying shows in words, not only to assistive technologies.
    if (secret_.copied())
        copy_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The first match wins: loading hides an earlier error, and an error hides the copied mark. A
    // copied secret is told by its button and not here, and an empty status takes its line out of
    // the layout.
    QString status;
    if (secret_.busy())
        status = QStringLiteral("Loading field…");
    else if (secret_.error())
        status = *secret_.error();
    else if (plainCopied_)
        status = QStringLiteral("Copied");
    status_->setText(status);
    status_->setAccessibleName(status);
    status_->setVisible(!status.isEmpty());
}

} // namespace tessary
