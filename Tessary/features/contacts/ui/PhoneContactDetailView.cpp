/*
 * Shows one contact as a read-only page and follows its screen's state. Each change signal leads
 * to a render, which compares the state and record with those last drawn and, if they differ,
 * replaces the whole content widget instead of updating its labels. The page frame made in the
 * constructor stays; only the content inside it is exchanged. Depending on the state, that content
 * is a spinner, an error, a notice or the contact's header followed by its sections.
 */
#include "Tessary/features/contacts/ui/PhoneContactDetailView.h"

#include "Tessary/features/contacts/PhoneContactsPresentation.h"
#include "Tessary/features/contacts/ui/PhoneContactAvatar.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Wraps long text. Selection by mouse and keyboard is off unless asked for, which the callers do
// for values a user may want to copy.
MiniDesignLabel* detailText(const QString& value, const QFont& font, const DynamicColour& colour, QWidget* parent,
                            bool selectable = false)
{
    auto* label = new MiniDesignLabel(value, font, colour, parent);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Builds one block per value, in the order given, with its label above it when there is one.
// `phones` turns on phone formatting, which the calls for emails, addresses and relationships
// leave off.
QWidget* phoneValueRows(const std::vector<PhoneContactValue>& values, bool phones, QWidget* parent)
{
    auto* rows = new QWidget(parent);
    auto* column = flatColumn(rows, 10);
    for (const PhoneContactValue& value : values) {
        auto* row = new QWidget(rows);
        auto* l = paddedColumn(row, {0, 4, 0, 4}, 6);
        if (!value.label.isEmpty())
            l->addWidget(
                detailText(value.label, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), row));
        // Only the value is selectable, not its label, so a selection holds just the number or
        // address.
        l->addWidget(detailText(phones ? formatUSPhone(value.value) : value.value,
                                MiniDesignText::font(TextStyle::body), Palette::primaryText(), row, true));
        column->addWidget(row);
    }
    return rows;
}

} // namespace

PhoneContactDetailView::PhoneContactDetailView(SyncedContactScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen)
{
    setWindowTitle(QStringLiteral("Contact"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    layout->addWidget(page_);
    // The signal reports only later changes, so the first content is drawn by the direct call
    // below.
    connect(&screen_, &SyncedContactScreen::changed, this, &PhoneContactDetailView::render);
    render();
}

void PhoneContactDetailView::render()
{
    const State now = state();
    const PhoneContactRecord* record = screen_.current();
    // shownState_ starts as loading and shownRecord_ as null, so without drawn_ a first render in
    // that state would look already done and leave the page blank. A failed state is redrawn each
    // time because its error text can change while state and record stay the same.
    if (drawn_ && now == shownState_ && record == shownRecord_ && now != State::failed)
        return;
    drawn_ = true;
    shownState_ = now;
    // Kept only to compare addresses at the next render; it is not dereferenced, so it may outlive
    // the record.
    shownRecord_ = record;
    // The old content is hidden at once because deleteLater removes it only when control is back
    // in the event loop; until then it would stand in the page together with the new content.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(page_);
    auto* column = flatColumn(content_, 20);
    switch (now) {
    case State::loading: {
        auto* row = new QWidget(content_);
        auto* l = new QHBoxLayout(row);
        auto* spinner = new ProgressSpinner(18, Palette::secondaryText(), row);
        spinner->setAccessibleName(QStringLiteral("Loading contact…"));
        l->addStretch(1);
        l->addWidget(spinner);
        l->addWidget(detailText(QStringLiteral("Loading contact…"), MiniDesignText::font(TextStyle::footnote),
                                Palette::secondaryText(), row));
        l->addStretch(1);
        column->addWidget(row);
        break;
    }
    case State::failed:
        column->addWidget(detailText(error().value_or(QString()), MiniDesignText::font(TextStyle::body),
                                     Palette::destructive(), content_));
        break;
    case State::unavailable:
        column->addWidget(detailText(QStringLiteral("Contact no longer shared"),
                                     MiniDesignText::font(TextStyle::body, QFont::DemiBold), Palette::secondaryText(),
                                     content_));
        break;
    case State::shown: {
        // The shown state must come with a record: current() is dereferenced here without another
        // check.
        const PhoneContactRecord& contact = *record;
        auto* header = new QWidget(content_);
        auto* h = paddedColumn(header, {0, 20, 0, 20}, 14);
        auto* avatar = new PhoneContactAvatar(contact, 100, header);
        h->addWidget(avatar, 0, Qt::AlignHCenter);
        // Formatted the same way as a directory row's title, so a contact reads the same in the
        // list and on its page.
        auto* name =
            detailText(formatUSPhone(contact.displayName()),
                       MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), Palette::primaryText(), header);
        name->setAlignment(Qt::AlignHCenter);
        h->addWidget(name);
        if (!contact.company.isEmpty()) {
            auto* company =
                detailText(contact.company, MiniDesignText::font(TextStyle::body), Palette::secondaryText(), header);
            company->setAlignment(Qt::AlignHCenter);
            h->addWidget(company);
        }
        column->addWidget(header);
        // Adds a titled section to the column. The calls below fix the order of the sections, and
        // each one first checks its field, so an empty field leaves no bare heading.
        const auto section = [&](const QString& title, QWidget* rows) {
            column->addWidget(new MiniDesignSection(title, rows, content_));
        };
        if (!contact.phones.empty())
            section(QStringLiteral("Phone numbers"), phoneValueRows(contact.phones, true, content_));
        if (!contact.emails.empty())
            section(QStringLiteral("Email addresses"), phoneValueRows(contact.emails, false, content_));
        if (!contact.addresses.empty())
            section(QStringLiteral("Addresses"), phoneValueRows(contact.addresses, false, content_));
        if (!contact.nickname.isEmpty())
            section(QStringLiteral("Nickname"), detailText(contact.nickname, MiniDesignText::font(TextStyle::body),
                                                           Palette::primaryText(), content_, true));
        if (contact.birthday)
            section(QStringLiteral("Birthday"),
                    detailText(PhoneContactsPresentation::birthdayText(*contact.birthday),
                               MiniDesignText::font(TextStyle::body), Palette::primaryText(), content_));
        if (!contact.relationships.empty())
            section(QStringLiteral("Relationships"), phoneValueRows(contact.relationships, false, content_));
        break;
    }
    }
    // Takes up the spare height, so short content stays at the top of the page.
    column->addStretch(1);
    page_->column()->addWidget(content_);
}

} // namespace tessary
