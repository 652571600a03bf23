/*
 * Shows one vault item as a page that render() rebuilds whole when the item is replaced or a
 * deletion does not go through. Revealed values live in the field rows; the page keeps pointers to
 * the current rows and tells them to clear. A card's content stays hidden until checkCardAccess()
 * has an answer and the session holds the card capability, and syncAccess() turns that state and
 * busy_ into what is visible and clickable. The page never closes itself: it drops its secrets
 * first, then emits closeRequested for its owner to act on.
 */
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/ui/NativeVaultCardPreview.h"
#include "Tessary/features/vault/ui/NativeVaultFieldView.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/vault/NativeVaultCard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

// The screen and the session taken from it are kept by reference, so both must outlive the page.
NativeVaultDetailView::NativeVaultDetailView(VaultListScreen& screen, NativeVaultItem item, QWidget* parent)
    : QWidget(parent), screen_(screen), session_(screen.session()), item_(std::move(item))
{
    setAccessibleName(item_.isCard() ? QStringLiteral("Card") : QStringLiteral("Vault item"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The page's items stand in the mini app's bar, beside its title.
    barItems_ = new QWidget(this);
    auto* bar = new QHBoxLayout(barItems_);
    bar->setContentsMargins(0, 0, 0, 0);
    edit_ = new KitTextButton(QStringLiteral("Edit"), MiniDesignText::font(TextStyle::body), 44, 44, barItems_);
    edit_->setAccessibleName(QStringLiteral("Edit"));
    edit_->setInk(vaultAccentColor());
    edit_->setAlignment(Qt::AlignCenter);
    connect(edit_, &QAbstractButton::clicked, this, [this] {
        // Secrets go before the signal, so no value is still revealed here when the editor is
        // asked for.
        dropSecrets();
        emit editRequested(item_);
    });
    bar->addWidget(edit_);
    delete_ =
        new KitTextButton(QStringLiteral("Delete item"), MiniDesignText::font(TextStyle::body), 44, 44, barItems_);
    delete_->setAccessibleName(QStringLiteral("Delete item"));
    delete_->setSymbol(QStringLiteral("trash"), 13);
    delete_->setInk(Palette::destructive());
    delete_->setAlignment(Qt::AlignCenter);
    delete_->setPadding(QMargins(12, 0, 0, 0));
    connect(delete_, &QAbstractButton::clicked, this, &NativeVaultDetailView::askToDelete);
    bar->addWidget(delete_);
    // The scroll area and the checking label share the column with equal stretch, but syncAccess()
    // never shows both at once, so whichever is visible fills the page.
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    checking_ = new MiniDesignLabel(QStringLiteral("Checking card access…"), MiniDesignText::font(TextStyle::caption),
                                    vaultSecondaryTextColor(), this);
    checking_->setAlignment(Qt::AlignCenter);
    column->addWidget(checking_, 1);
    // After an account change the item belongs to another session. The generation moves on first,
    // so a card check still under way counts as outdated, and then the page asks to be closed.
    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        cardCheck_.advance();
        dropSecrets();
        emit closeRequested();
    });
    // The card check runs on each phase change, also when the window becomes inactive; only the
    // dropping of secrets depends on the phase.
    connect(&session_, &VaultSession::phaseChanged, this, [this] {
        if (!session_.active())
            dropSecrets();
        checkCardAccess();
    });
    connect(&session_, &VaultSession::cardCapabilityChanged, this, [this] {
        if (!item_.isCard())
            return;
        dropSecrets();
        // While a check is still pending a missing capability is not yet a refusal, so closing is
        // left to the answer in checkCardAccess().
        if (cardAccessChecked_ && !session_.cardCapability())
            emit closeRequested();
    });
    render();
    syncAccess();
}

void NativeVaultDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window; only a show
    // made by the program itself starts a check here.
    if (!event->spontaneous())
        checkCardAccess();
}

// A login is shown at once. A card needs both halves: with the check answered but the capability
// gone, or the capability present but the check pending, it stays hidden.
bool NativeVaultDetailView::contentShown() const
{
    return !item_.isCard() || (cardAccessChecked_ && session_.cardCapability());
}

// Must run after each change to busy_ or cardAccessChecked_, since neither updates the widgets by
// itself. After a refusal both the content and the checking label are hidden, leaving the page
// blank until its owner closes it.
void NativeVaultDetailView::syncAccess()
{
    const bool shown = contentShown();
    scroll_->setVisible(shown);
    scroll_->setEnabled(shown);
    checking_->setVisible(item_.isCard() && !cardAccessChecked_);
    edit_->setEnabled(!busy_ && shown);
    delete_->setEnabled(!busy_ && shown);
}

// Starts a new check and hides the card again until it is answered, even if an earlier check had
// allowed it. When the screen cannot check cards, the state stays as it was, so a card that was
// never checked remains hidden.
void NativeVaultDetailView::checkCardAccess()
{
    // Advancing comes before the early return, so an older check is outdated even when no new one
    // follows it.
    cardCheck_.advance();
    if (!item_.isCard() || !screen_.canCheckCards())
        return;
    cardAccessChecked_ = false;
    syncAccess();
    screen_.checkCards(this, cardCheck_, [this](bool allowed) {
        // The flag is set before syncAccess(), which reads it. What becomes visible also depends
        // on the session's capability and not on the answer alone.
        cardAccessChecked_ = true;
        syncAccess();
        if (!allowed) {
            dropSecrets();
            emit closeRequested();
        }
    });
}

NativeVaultDetailView::~NativeVaultDetailView() = default;

QAbstractButton* NativeVaultDetailView::editButton() const
{
    return edit_;
}

QAbstractButton* NativeVaultDetailView::deleteButton() const
{
    return delete_;
}

void NativeVaultDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only a hide made by the program outdates the pending check. Secrets are dropped in both
    // cases, so minimising the window hides revealed values too.
    if (!event->spontaneous())
        cardCheck_.advance();
    dropSecrets();
}

// Takes the first letter of at most two words and keeps its case: "north river lake" gives "nr",
// and "north" gives "n". Repeated spaces make no empty words, and a missing name gives an empty
// string.
QString NativeVaultDetailView::initials(const std::optional<QString>& name)
{
    if (!name)
        return {};
    QString out;
    for (const QString& word : name->split(u' ', Qt::SkipEmptyParts).mid(0, 2))
        out += word.left(1);
    return out;
}

// The epoch counts calls, not cleared values: it rises even when the page has no rows or nothing
// was revealed.
void NativeVaultDetailView::dropSecrets()
{
    ++secretEpoch_;
    for (NativeVaultFieldView* row : rows_)
        row->clearSecret();
}

// The rebuild makes new rows from the new item, so values revealed for the old one go with the old
// rows. Listeners are told last, when the page already shows the new state.
void NativeVaultDetailView::replaceItem(NativeVaultItem item)
{
    item_ = std::move(item);
    render();
    emit changed(item_);
}

void NativeVaultDetailView::askToDelete()
{
    if (busy_)
        return;
    auto* alert = new KitAlert(
        QStringLiteral("Delete ") + item_.title + u'?',
        QStringLiteral("This removes the item and revokes browser access that used its credentials."), this);
    QAbstractButton* confirm = alert->addButton(QStringLiteral("Delete item"), KitAlert::Role::destructive);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The alert is opened without blocking, so the choice arrives here. Deletion on close is
    // deferred by Qt, which keeps the alert valid in this handler. Escape or Cancel leaves another
    // button, or none, as the clicked one, and nothing happens.
    connect(alert, &QDialog::finished, this, [this, alert, confirm] {
        if (alert->clickedButton() == confirm)
            confirmDelete();
    });
    alert->open();
}

void NativeVaultDetailView::confirmDelete()
{
    // Checked again because time has passed since the question was asked, and because this method
    // can be called without it. An item without an id has nothing to delete in the store.
    if (busy_ || !item_.id || !screen_.canChange())
        return;
    busy_ = true;
    error_.reset();
    dropSecrets();
    syncAccess();
    // The reply has three outcomes. True announces the deletion and asks to close, false sets the
    // notice, and an empty reply equals neither true nor false, so the page is redrawn without an
    // error and its buttons work again.
    screen_.deleteItem(this, *item_.id, [this](std::optional<bool> deleted) {
        busy_ = false;
        if (deleted == true) {
            emit changed(std::nullopt);
            emit closeRequested();
            return;
        }
        if (deleted == false)
            error_ = QStringLiteral("Refresh Vault before trying again.");
        render();
    });
}

// Builds a complete new page, then swaps it for the old one. The pointers to rows, preview and
// contact button are reset along the way, because their old targets die in the swap; callers must
// not keep them across a render.
void NativeVaultDetailView::render()
{
    rows_.clear();
    auto* page = new QWidget;
    auto* column = paddedColumn(page, {24, 12, 24, 24}, 12);
    const DynamicColour primary = vaultPrimaryTextColor();
    const DynamicColour secondary = vaultSecondaryTextColor();
    preview_ = nullptr;
    if (item_.isCard()) {
        preview_ = new NativeVaultCardPreview(item_, page);
        column->addWidget(preview_);
    }
    column->addWidget(new MiniDesignLabel(
        item_.title, MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold), primary, page));
    column->addWidget(new MiniDesignLabel(item_.isCard() ? item_.cardSummary() : item_.kindLabel(),
                                          MiniDesignText::font(TextStyle::caption), secondary, page));
    contact_ = nullptr;
    if (item_.contact_id) {
        const QString name = item_.person_name.value_or(QStringLiteral("Linked contact"));
        contact_ = new QPushButton(page);
        contact_->setFlat(true);
        contact_->setAccessibleName(name + QStringLiteral(", Contact"));
        contact_->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(contact_);
        line->setContentsMargins(0, 0, 0, 0);
        auto* row = new MiniDesignRow(name, QStringLiteral("Contact"), QStringLiteral("doc.text"),
                                      initials(item_.person_name), std::nullopt, std::nullopt, contact_);
        // The row covers the whole button, so it has to let mouse events through or the button
        // would never be clicked.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(row);
        // A push button takes its size from its own text and icon, not from a layout placed inside
        // it, so the row's height is passed on by hand.
        contact_->setMinimumHeight(row->sizeHint().height());
        const QString id = *item_.contact_id;
        connect(contact_, &QPushButton::clicked, this, [this, id] { emit contactRequested(id); });
        column->addWidget(contact_);
    }
    column->addWidget(new MiniDesignLabel(QStringLiteral("Details"),
                                          MiniDesignText::font(TextStyle::body, QFont::DemiBold), primary, page));
    const QString itemID = item_.id.value_or(QString());
    for (const auto& field : item_.fields) {
        // These two fields get no row of their own on a card. The match is by label and for cards
        // only, so a login field with the same label is still listed.
        if (item_.isCard() && (field.label == NativeVaultCard::lastFour || field.label == NativeVaultCard::network))
            continue;
        auto* row = new NativeVaultFieldView(screen_, itemID, field, page);
        rows_.push_back(row);
        column->addWidget(row);
    }
    if (item_.kind == u"login" && item_.additional_websites && !item_.additional_websites->empty()) {
        column->addWidget(new MiniDesignLabel(QStringLiteral("Additional sign-in websites"),
                                              MiniDesignText::font(TextStyle::body, QFont::DemiBold), primary, page));
        for (const QString& site : *item_.additional_websites) {
            auto* line = new MiniDesignLabel(site, MiniDesignText::font(TextStyle::subheadline), primary, page);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(line);
        }
    }
    column->addWidget(new MiniDesignLabel(
        QStringLiteral("Everything in this item is stored securely. Hidden values can be revealed when needed."),
        MiniDesignText::font(TextStyle::caption), secondary, page));
    if (error_)
        column->addWidget(new MiniDesignNotice(QStringLiteral("Change couldn’t be confirmed"), *error_,
                                               QStringLiteral("exclamationmark.circle"), page));
    column->addStretch(1);
    // The old page and its rows go now: their holders wipe what they showed.
    delete scroll_->takeWidget();
    // The scroll area takes ownership of the widget set here, which is why the old one had to be
    // taken out and deleted explicitly.
    scroll_->setWidget(readableWidth(page, MiniDesignPageLayout::reader));
    makeSeeThrough(scroll_);
    syncAccess();
}

} // namespace tessary
