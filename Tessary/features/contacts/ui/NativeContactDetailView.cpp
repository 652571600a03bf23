/*
 * Builds the page for a single contact anew from the store whenever the store changes or a photo
 * finishes decoding. render() drops the previous content widget and fills a fresh column from top
 * to bottom: loading state, header, filled sections, then actions or a footnote, then an error
 * with its retry. Clicks go to the screen (ask, edit, retry, remove), and what they change comes
 * back through the store's changed signal, so no widget here is updated in place. Deleting takes a
 * detour through confirmDelete(), which calls the screen only once the destructive button was
 * clicked.
 */
#include "Tessary/features/contacts/ui/NativeContactDetailView.h"

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/contacts/ContactText.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Left-aligned unless told otherwise; the header passes a centre alignment. The parent may be null
// for a label that is handed to a section right afterwards, as the notes are.
QLabel* plain(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setAlignment(alignment);
    return label;
}

// A titled section of value rows: label (with " · Default") over the selectable value.
QWidget* valueSection(const QString& title, const std::vector<NativeContactValue>& values, bool phone, QWidget* parent)
{
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    // A value without a label gets no caption line, and an absent default flag counts as not
    // default. A phone labelled "Work" that is the default reads "Work · Default" above its
    // number.
    for (const NativeContactValue& value : values) {
        auto* row = new QWidget(rows);
        auto* column = paddedColumn(row, {0, 5, 0, 5}, 5);
        if (!value.label.isEmpty())
            column->addWidget(
                plain(value.label + (value.is_default.value_or(false) ? QStringLiteral(" \u00B7 Default") : QString()),
                      MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), row));
        auto* text = plain(phone ? formatUSPhone(value.value) : value.value, MiniDesignText::font(TextStyle::body),
                           Palette::primaryText(), row);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Built from the label's own text, so a screen reader hears the number as it is shown,
        // after formatting, with the section's title in front, as in "Phone: ...".
        text->setAccessibleName(title + QStringLiteral(": ") + text->text());
        column->addWidget(text);
        layout->addWidget(row);
    }
    return new MiniAppSection(title, rows, parent);
}

// Joins the parts that are present and not empty, so a missing middle name leaves no double space:
// "Ann", nothing, "Lee" gives "Ann Lee". With no part at all the result is empty, which render()
// takes as the sign to leave the row out.
QString legalName(const NativeContactFields& fields)
{
    QStringList parts;
    for (const auto* part : {&fields.legal_given_name, &fields.legal_middle_name, &fields.legal_family_name})
        if (*part && !(*part)->isEmpty())
            parts.append(**part);
    return parts.join(u' ');
}

} // namespace

NativeContactDetailView::NativeContactDetailView(ContactScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), model_(screen.store()), photos_(new ContactPhotos(this)),
      page_(new MiniAppDetailPage(MiniDesignPageLayout::reader, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page_);
    // Both signals lead to the same full render(). The photo cache belongs to the page and not to
    // the content widget, so decoded photos survive each rebuild; a cache made inside render()
    // would start over every time.
    connect(&model_, &ChangeNotifier::changed, this, &NativeContactDetailView::render);
    connect(photos_, &ContactPhotos::decoded, this, &NativeContactDetailView::render);
    setAccessibleName(QStringLiteral("Contact"));
    // The first render() is called by hand, since a store that already holds its contact need not
    // signal again. It relies on photos_ and page_, which the initialiser list has set.
    render();
}

QString NativeContactDetailView::title() const
{
    return model_.title();
}

// Safe to call at any moment after construction: it reads the whole state from the store and keeps
// nothing from the last run but the photo cache. New sections belong in here, at their place in
// the column.
void NativeContactDetailView::render()
{
    // Deferred, because render() can be reached from a click inside this very content: "Try again"
    // calls the screen, and a change signalled during that call lands here while the button is
    // still on the stack. Deleting at once would pull the button from under its own signal.
    if (content_)
        content_->deleteLater();
    content_ = new QWidget;
    auto* column = flatColumn(content_, 16);
    page_->column()->addWidget(content_);
    // The bar is told on each render, as the title is read from the store and may have changed
    // along with the contact.
    emit barChanged();

    const auto& contact = model_.contact();
    // Contact and error are independent, which gives four cases: neither shows the loading rows, a
    // contact alone the page, an error alone the message with its retry, and both the page with
    // the message below it.
    if (!contact && !model_.error())
        column->addWidget(new MiniDesignLoading(QStringLiteral("Loading contact"), 4, content_));
    if (contact) {
        const NativeContactFields& f = contact->fields;
        auto* header = new QWidget(content_);
        auto* h = paddedColumn(header, {0, 12, 0, 8}, 12);
        // On the first pass the photo is usually still absent and the initials stand in. The
        // request made here ends in decoded(), which renders again, and that pass finds the photo
        // in the cache.
        h->addWidget(new MiniDesignPerson(ContactText::initials(*contact), 100, photos_->photo(*contact), header), 0,
                     Qt::AlignHCenter);
        // The name goes through the phone formatter too, for a contact whose name is itself a
        // number. The accessible name keeps the unformatted one.
        auto* name =
            plain(formatUSPhone(contact->name()), MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                  Palette::primaryText(), header, Qt::AlignHCenter);
        name->setAccessibleName(contact->name());
        h->addWidget(name);
        if (!f.company.isEmpty())
            h->addWidget(plain(f.company, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(),
                               header, Qt::AlignHCenter));
        h->addWidget(plain(ContactSources::label(model_.source()) + QStringLiteral(" contact"),
                           MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), header,
                           Qt::AlignHCenter));
        column->addWidget(header);
        // The own card differs in three places: no button to ask about it, no "Delete" further
        // down, and a prompt to add details while it is empty.
        if (!contact->isOwner) {
            column->addWidget(new AskQuibbButton(
                screen_.services().assistantName, std::nullopt, [this] { screen_.ask(); }, content_));
        }
        if (!f.phones.empty())
            column->addWidget(valueSection(QStringLiteral("Phone"), f.phones, true, content_));
        if (!f.emails.empty())
            column->addWidget(valueSection(QStringLiteral("Email"), f.emails, false, content_));
        // An address without a label falls back to "Address" as its caption. The default mark
        // follows the address text here, while in valueSection() it follows the label.
        if (!f.addresses.empty()) {
            auto* facts = new QWidget;
            auto* l = new QVBoxLayout(facts);
            l->setContentsMargins(0, 0, 0, 0);
            for (const NativeContactAddress& a : f.addresses)
                l->addWidget(new MiniAppFact(
                    a.label.isEmpty() ? QStringLiteral("Address") : a.label,
                    a.formatted() + (a.is_default ? QStringLiteral(" \u00B7 Default") : QString()), facts));
            column->addWidget(new MiniAppSection(QStringLiteral("Addresses"), facts, content_));
        }
        if (const QString legal = legalName(f); !legal.isEmpty())
            column->addWidget(new MiniAppFact(QStringLiteral("Legal name"), legal, content_));
        if (f.gender)
            column->addWidget(new MiniAppFact(QStringLiteral("Gender"), ContactText::capitalized(*f.gender), content_));
        // The prompt goes by these five: name, phones, emails, addresses and custom fields. A list
        // of custom fields that is absent and one that is empty count the same.
        if (contact->isOwner && f.name.isEmpty() && f.phones.empty() && f.emails.empty() && f.addresses.empty()
            && (!f.custom_fields || f.custom_fields->empty()))
            column->addWidget(
                new MiniDesignEmpty(QStringLiteral("person.crop.circle"), QStringLiteral("Add your details"),
                                    QStringLiteral("Add the details you want Quibb to know about you."), std::nullopt,
                                    MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), content_));
        if (f.custom_fields && !f.custom_fields->empty()) {
            auto* facts = new QWidget;
            auto* l = new QVBoxLayout(facts);
            l->setContentsMargins(0, 0, 0, 0);
            // The field's type decides the display: a "phone" value is formatted, and values of
            // other types are shown as they were stored.
            for (const NativeContactCustomField& field : *f.custom_fields)
                l->addWidget(new MiniAppFact(field.label,
                                             field.type == u"phone" ? formatUSPhone(field.value) : field.value, facts));
            column->addWidget(new MiniAppSection(QStringLiteral("Other details"), facts, content_));
        }
        if (!contact->relationships.empty())
            column->addWidget(valueSection(QStringLiteral("Relationship"), contact->relationships, false, content_));
        if (!contact->urls.empty())
            column->addWidget(valueSection(QStringLiteral("Website"), contact->urls, false, content_));
        const bool birthdayText = contact->birthdayText && !contact->birthdayText->isEmpty();
        if (!f.nickname.isEmpty() || f.birthday || birthdayText) {
            auto* facts = new QWidget;
            auto* l = new QVBoxLayout(facts);
            l->setContentsMargins(0, 0, 0, 0);
            if (!f.nickname.isEmpty())
                l->addWidget(new MiniAppFact(QStringLiteral("Nickname"), f.nickname, facts));
            // A structured birthday wins over the free text, which serves when there is no
            // structured one.
            if (f.birthday || contact->birthdayText)
                l->addWidget(new MiniAppFact(QStringLiteral("Birthday"),
                                             f.birthday ? f.birthday->label() : *contact->birthdayText, facts));
            column->addWidget(new MiniAppSection(QStringLiteral("About"), facts, content_));
        }
        if (!f.notes.isEmpty()) {
            auto* notes = plain(f.notes, MiniDesignText::font(TextStyle::body), Palette::primaryText(), nullptr);
            notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(new MiniAppSection(QStringLiteral("Notes"), notes, content_));
        }
        // Just contacts of this source can be changed from here, so they alone get the vault
        // section and the actions; contacts of other sources get a line that names the place to
        // edit them.
        if (model_.source() == NativeContactSource::quibb) {
            auto* vault = new QWidget;
            auto* l = new QVBoxLayout(vault);
            l->setContentsMargins(0, 0, 0, 0);
            // A failed vault read must not look like an empty vault, so the error takes the place
            // of "No linked items." The loop below adds nothing when there are no items.
            if (model_.vaultError())
                l->addWidget(new MiniDesignNotice(QStringLiteral("Vault unavailable"),
                                                  QStringLiteral("Refresh this contact to try again."),
                                                  QStringLiteral("lock"), vault));
            else if (model_.linkedVault().empty())
                l->addWidget(new MiniAppFootnote(QStringLiteral("No linked items."), vault));
            for (const NativeVaultItem& item : model_.linkedVault())
                l->addWidget(
                    new MiniDesignRow(item.title, ContactText::capitalized(item.kind),
                                      item.kind == u"login" ? QStringLiteral("key") : QStringLiteral("lock.doc"),
                                      std::nullopt, std::nullopt, std::nullopt, vault));
            column->addWidget(new MiniAppSection(QStringLiteral("Vault"), vault, content_));

            auto* actions = new QWidget(content_);
            auto* row = new QHBoxLayout(actions);
            row->setContentsMargins(0, 8, 0, 0);
            // The window is looked up at the click and not while rendering, when the page may not
            // yet sit in its final window.
            row->addWidget(new MiniDesignAction(
                QStringLiteral("Edit contact"), QStringLiteral("pencil"), MiniDesignActionKind::secondary, false,
                std::nullopt, std::nullopt, [this] { screen_.edit(window()); }, actions));
            row->addStretch(1);
            if (!contact->isOwner) {
                auto* remove = new QPushButton(QStringLiteral("Delete"), actions);
                remove->setAccessibleName(QStringLiteral("Delete"));
                remove->setFlat(true);
                setPaletteColour(remove, QPalette::ButtonText, Palette::destructive());
                // Reflects the busy state at render time; it is the next changed signal, with its
                // new render(), that enables the button again.
                remove->setEnabled(!model_.busy());
                connect(remove, &QPushButton::clicked, this, &NativeContactDetailView::confirmDelete);
                row->addWidget(remove);
            }
            column->addWidget(actions);
        } else {
            column->addWidget(new MiniAppFootnote(QStringLiteral("Edit this contact in ")
                                                      + (model_.source() == NativeContactSource::iphone
                                                             ? QStringLiteral("your address book")
                                                             : QStringLiteral("Google Contacts"))
                                                      + u'.',
                                                  content_));
        }
    }
    // Comes last and outside the contact branch, so a failed refresh or delete keeps the contact
    // on screen and reports below it.
    if (const auto& error = model_.error()) {
        column->addWidget(new MiniAppFootnote(*error, content_));
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), QStringLiteral("arrow.clockwise"), MiniDesignActionKind::secondary, false,
            std::nullopt, std::nullopt, [this] { screen_.retry(); }, content_));
    }
    // Takes up the spare height, so that a short page stays at the top instead of spreading its
    // sections apart.
    column->addStretch(1);
}

// Opens the question and returns at once; the answer arrives later through the alert's signals.
// That is why confirming_ is a member: a second call while the alert is open must find it set and
// do nothing. Without a loaded contact there is nothing to ask about.
void NativeContactDetailView::confirmDelete()
{
    if (confirming_ || !model_.contact())
        return;
    confirming_ = true;
    auto* alert = new KitAlert(QStringLiteral("Delete contact from Quibb?"), QString(), window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* remove = alert->addButton(QStringLiteral("Delete contact"), KitAlert::Role::destructive);
    // The page is the context of both connections, so an alert that outlives the page calls
    // nothing on it.
    connect(alert, &KitAlert::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
        if (clicked == remove)
            screen_.remove();
    });
    // Reset on finished and not on a button, so that closing the alert in any way, Escape
    // included, allows the question to be asked again.
    connect(alert, &QDialog::finished, this, [this] { confirming_ = false; });
    alert->open();
}

} // namespace tessary
