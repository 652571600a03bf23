/*
 * Shows the contacts connection as a stack of three pages: the onboarding, the synced directory
 * and a holder for one open contact. The sync, the screen and the address book hold the state;
 * render copies all of it into the widgets, and user actions go back to the screen. Change signals
 * are gathered into one render per turn of the event loop, while the line with the last sync's
 * time and finished photos have lighter updates of their own. Opening a contact puts its page in
 * front until it is closed or the directory is no longer synced.
 */
#include "Tessary/features/contacts/ui/PhoneContactsView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/contacts/PhoneContactsPresentation.h"
#include "Tessary/features/contacts/ui/PhoneContactAvatar.h"
#include "Tessary/features/contacts/ui/PhoneContactDetailView.h"
#include "Tessary/features/contacts/ui/PhoneContactsOrbit.h"
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/contacts/PhoneContactSync.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The avatar's 52 points plus the 8 that paintContactRow takes off above and below.
constexpr int contactRowHeight = 68;

// Many of these labels are made with no text; render fills them in.
MiniDesignLabel* screenText(const QString& value, const QFont& font, const DynamicColour& colour, QWidget* parent,
                            Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new MiniDesignLabel(value, font, colour, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// Returns one widget holding the spinner and its words, so that render shows or hides both with a
// single call.
QWidget* phoneSpinnerRow(const QString& label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* l = paddedRow(row, {0, 8, 0, 8}, 8);
    auto* spinner = new ProgressSpinner(18, Palette::secondaryText(), row);
    spinner->setAccessibleName(label);
    l->addStretch(1);
    l->addWidget(spinner);
    l->addWidget(screenText(label, MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), row));
    l->addStretch(1);
    row->setAccessibleName(label);
    return row;
}

// The first three synced people, overlapping; decorative.
class PhoneAvatarStrip : public QWidget {
public:
    // Keeps no copy of the people: each paint reads the sync's list as it is then, so render only
    // has to ask for an update.
    explicit PhoneAvatarStrip(PhoneContactSync& sync, QWidget* parent) : QWidget(parent), sync_(sync)
    {
        setFixedHeight(40);
        connect(&PhoneContactPhotos::shared(), &PhoneContactPhotos::decoded, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& contacts = sync_.contacts();
        // With fewer than three contacts only those are drawn, and with none the strip stays blank
        // at its fixed height.
        const size_t count = std::min<size_t>(3, contacts.size());
        for (size_t i = 0; i < count; ++i) {
            // Circles of 40 at steps of 28 start at 0, 28 and 56, so each covers the last 12
            // points of the one before.
            const QRectF box(double(i) * 28, 0, 40, 40);
            PhoneContactAvatarPainter::paint(p, box, contacts[i], PhoneContactPhotos::shared().photo(contacts[i]));
            p.setPen(QPen(Palette::background().current(), 3));
            p.setBrush(Qt::NoBrush);
            // Drawn 1.5 inside the box, half the pen's width, so the ring's outer edge meets the
            // circle's edge and isn't cut off by the strip's height of 40.
            p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }

private:
    PhoneContactSync& sync_;
};

// Both the painted row and the model's texts take the title from here, so what is read aloud
// matches what is seen.
QString phoneRowTitle(const PhoneContactRecord& contact)
{
    return formatUSPhone(contact.displayName());
}

} // namespace

// ---- directory ----

PhoneContactsDirectoryRows::PhoneContactsDirectoryRows(PhoneContactSync& sync, QObject* parent)
    : ListRows(parent), sync_(sync)
{
    // Starts from the number of contacts already there; after that the model follows the changes
    // the sync reports.
    adoptRows(int(sync_.contacts().size()));
    connect(&sync_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
}

int PhoneContactsDirectoryRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : followedCount();
}

// Gives null for a row outside either the count this model follows or the sync's present list, so
// a view asking while the two differ gets nothing instead of reading past the end. The pointer
// goes into the sync's list and must not be kept across a change.
const PhoneContactRecord* PhoneContactsDirectoryRows::record(int row) const
{
    const auto& contacts = sync_.contacts();
    return row >= 0 && row < followedCount() && size_t(row) < contacts.size() ? &contacts[size_t(row)] : nullptr;
}

QVariant PhoneContactsDirectoryRows::data(const QModelIndex& index, int role) const
{
    const PhoneContactRecord* contact = index.isValid() ? record(index.row()) : nullptr;
    if (!contact)
        return {};
    switch (role) {
    case Qt::DisplayRole: return phoneRowTitle(*contact);
    // The row is painted, not made of labels, so its name and subtitle are joined here into one
    // text for assistive technologies. Without a subtitle the comma is left out too.
    case Qt::AccessibleTextRole: {
        const QString subtitle = contact->subtitle();
        return subtitle.isEmpty() ? phoneRowTitle(*contact)
                                  : phoneRowTitle(*contact) + QStringLiteral(", ") + formatUSPhone(subtitle);
    }
    case Qt::UserRole: return contact->identifier;
    default: return {};
    }
}

namespace {

// One directory row: the avatar at 52 points, the name, and the subtitle on one line.
QSize contactRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    // Each row has the same height whether or not it has a subtitle; paintContactRow centres the
    // text within it.
    return {320, contactRowHeight};
}

// Draws from the record itself, not from the model's roles, because the avatar needs more of the
// contact than its texts.
void paintContactRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The rows must come straight from this model. Behind a proxy the cast would give null and
    // nothing would be painted.
    auto* model = qobject_cast<const PhoneContactsDirectoryRows*>(index.model());
    if (!model)
        return;
    QPainter& p = *painter;
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = Palette::primaryText().current();
        focus.setAlphaF(0.06);
        QPainterPath path;
        path.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 10, 10);
        p.fillPath(path, focus);
    }
    const QRect r = option.rect.adjusted(12, 8, -12, -8);
    const PhoneContactRecord* record = model->record(index.row());
    // The row may have gone from the sync's list by now; only the focus background, if any, is
    // then left.
    if (!record) {
        return;
    }
    const QString title = phoneRowTitle(*record);
    const QString subtitle = formatUSPhone(record->subtitle());
    // 26 is half of 52, which centres the avatar on the row's height.
    PhoneContactAvatarPainter::paint(p, QRectF(r.left(), r.center().y() - 26, 52, 52), *record,
                                     PhoneContactPhotos::shared().photo(*record));
    // The text starts 14 points after the avatar.
    const int left = r.left() + 52 + 14;
    // In a row narrower than the avatar and its gap the width would be negative; it is held at
    // zero.
    const int width = std::max(0, r.right() - left);
    const QFont headline = MiniDesignText::font(TextStyle::body, QFont::DemiBold);
    const QFont sub = MiniDesignText::font(TextStyle::subheadline);
    const QFontMetrics hm(headline);
    const QFontMetrics sm(sub);
    // Name and subtitle are centred as one block. With line heights of 20 and 16 the block is 20 +
    // 4 + 16 = 40 and starts 20 above the middle; a name alone starts 10 above it.
    const int block = hm.height() + (subtitle.isEmpty() ? 0 : 4 + sm.height());
    const int top = r.center().y() - block / 2;
    p.setFont(headline);
    p.setPen(Palette::primaryText().current());
    p.drawText(QRect(left, top, width, hm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               hm.elidedText(title, Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        p.setFont(sub);
        p.setPen(Palette::secondaryText().current());
        p.drawText(QRect(left, top + hm.height() + 4, width, sm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   sm.elidedText(subtitle, Qt::ElideRight, width));
    }
}

} // namespace

// ---- the screen ----

PhoneContactsView::PhoneContactsView(ContactsConnectionScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), sync_(screen.sync()), book_(screen.book())
{
    setWindowTitle(QStringLiteral("Desktop Contacts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);
    // Both pages are built before the connections and the first render, which use their widgets
    // without checking for null.
    buildOnboarding();
    buildSynced();
    // The flag is shared by the two lambdas below, and the copies they hold keep it alive for as
    // long as either needs it.
    auto queued = std::make_shared<bool>(false);
    queueRender_ = [this, queued] {
        if (*queued)
            return;
        *queued = true;
        // A burst of changes within one turn of the event loop ends in a single render. The flag
        // is cleared before rendering, so a change caused by the render itself queues another.
        // With this view as the timer's context, the call is dropped if the view is gone.
        QTimer::singleShot(0, this, [this, queued] {
            *queued = false;
            render();
        });
    };
    connect(&sync_, &PhoneContactSync::changed, this, [this] { queueRender_(); });
    // Goes straight to the one line of text it concerns, with no need of a full render.
    connect(&screen_, &ContactsConnectionScreen::syncLineChanged, this, &PhoneContactsView::showSyncLine);
    connect(&book_, &AddressBookProvider::changed, this, [this] { queueRender_(); });
    // A finished photo changes no text or height, so the rows in view are only repainted.
    connect(&PhoneContactPhotos::shared(), &PhoneContactPhotos::decoded, list_->viewport(),
            qOverload<>(&QWidget::update));
    // Called directly, not queued, so the pages have their content before the view is first shown.
    render();
}

// Builds the widgets once. What depends on the sync, such as title, pitch, error and which buttons
// show, is left to render.
void PhoneContactsView::buildOnboarding()
{
    onboarding_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, pages_);
    QVBoxLayout* column = onboarding_->column();
    column->setSpacing(24);
    column->setContentsMargins(28, 24, 28, 24);
    orbit_ = new PhoneContactsOrbit(onboarding_);
    orbit_->setAccessibleName(QString());
    column->addWidget(orbit_);
    QFont serif = MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold);
    title_ = screenText(QString(), serif, Palette::primaryText(), onboarding_, Qt::AlignHCenter);
    column->addWidget(title_);
    pitch_ = screenText(QString(), MiniDesignText::font(TextStyle::body), Palette::secondaryText(), onboarding_,
                        Qt::AlignHCenter);
    column->addWidget(pitch_);
    syncing_ = phoneSpinnerRow(QStringLiteral("Syncing your contacts…"), onboarding_);
    column->addWidget(syncing_);
    column->addStretch(1);

    // What the page asks of the user stays in view under the picture and its words, which scroll in a
    // small window or sheet: the button, its note, the way to choose again and what went wrong.
    auto* pinned = new QWidget;
    auto* footer = new QVBoxLayout(pinned);
    footer->setContentsMargins(28, 12, 28, 20);
    footer->setSpacing(12);
    connect_ = new QPushButton(QStringLiteral("Connect Contacts"), pinned);
    connect_->setAccessibleName(QStringLiteral("Connect Contacts"));
    connect_->setCursor(Qt::PointingHandCursor);
    connect_->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
    // 36 is the style sheet's padding of 18 above and below the text, so the button's minimum
    // height follows the font.
    connect_->setMinimumHeight(QFontMetrics(connect_->font()).height() + 36);
    // A filled pill of its own, drawn by a sheet that follows the appearance.
    setAppearanceSheet(connect_, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 18px; }")
            .arg(Palette::accent().current().name(), Palette::elevatedSurface().current().name());
    });
    // Connecting and choosing again are the same request to the screen; the two buttons differ
    // only in when render shows them.
    connect(connect_, &QPushButton::clicked, &screen_, &ContactsConnectionScreen::connectContacts);
    footer->addWidget(connect_);
    note_ =
        screenText(QStringLiteral("You control Contacts access in Settings.\nYou stay in control of calls and emails."),
                   MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), pinned, Qt::AlignHCenter);
    footer->addWidget(note_);
    // The chooser was closed without a choice: choosing again is the desktop's way to give access.
    chooseAgain_ = new QPushButton(QStringLiteral("Choose again"), pinned);
    chooseAgain_->setAccessibleName(QStringLiteral("Choose again"));
    chooseAgain_->setFlat(true);
    connect(chooseAgain_, &QPushButton::clicked, &screen_, &ContactsConnectionScreen::connectContacts);
    footer->addWidget(chooseAgain_, 0, Qt::AlignHCenter);
    onboardingError_ = screenText(QString(), MiniDesignText::font(TextStyle::footnote), Palette::destructive(), pinned,
                                  Qt::AlignHCenter);
    footer->addWidget(onboardingError_);
    // The wrapper is kept, not the inner widget, because render hides the whole bottom bar through
    // it.
    onboardingFooter_ = readableWidth(pinned, MiniDesignPageLayout::reader);
    onboarding_->setBottomBar(onboardingFooter_);
    pages_->addWidget(onboarding_);
}

// Builds the directory page from top to bottom, then the empty holder for an open contact. The
// model must exist before the list that shows it, and both before the connections to fitList.
void PhoneContactsView::buildSynced()
{
    synced_ = new MiniAppDetailPage(MiniDesignPageLayout::list, pages_);
    QVBoxLayout* column = synced_->column();
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    strip_ = new PhoneAvatarStrip(sync_, synced_);
    top->addWidget(strip_, 1);
    options_ = new QToolButton(synced_);
    options_->setAutoRaise(true);
    setSymbolIcon(options_, QStringLiteral("ellipsis"), Palette::primaryText(), 18);
    options_->setAccessibleName(QStringLiteral("Contact options"));
    options_->setToolTip(QStringLiteral("Contact options"));
    options_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(options_);
    options_->setMenu(menu);
    // The menu is filled anew at each opening, since whether this device is connected can change
    // in between. Clearing first keeps the actions of the last opening from piling up.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        if (sync_.isConnectedOnThisDevice())
            menu->addAction(QStringLiteral("Sync now"), this, [this] { screen_.syncNow(); });
        else
            menu->addAction(QStringLiteral("Connect this device"), this, [this] { screen_.connectContacts(); });
        // Offered whether or not this very device is connected, because disconnecting concerns all
        // of the user's devices.
        menu->addAction(QStringLiteral("Disconnect Contacts"), this, &PhoneContactsView::confirmDisconnect);
    });
    top->addWidget(options_, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(screenText(QStringLiteral("Your people."),
                                 MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                 Palette::primaryText(), synced_));
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(6);
    auto* check = new QLabel(synced_);
    setSymbolPicture(check, QStringLiteral("checkmark.circle"), Palette::success(), 14, 18);
    countRow->addWidget(check);
    count_ = screenText(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), synced_);
    countRow->addWidget(count_, 1);
    column->addLayout(countRow);
    updating_ = phoneSpinnerRow(QStringLiteral("Updating contacts…"), synced_);
    column->addWidget(updating_);
    syncedAt_ = screenText(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), synced_);
    column->addWidget(syncedAt_);
    skipped_ = screenText(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), synced_);
    column->addWidget(skipped_);
    syncedError_ = screenText(QString(), MiniDesignText::font(TextStyle::footnote), Palette::destructive(), synced_);
    column->addWidget(syncedError_);

    search_ = new QLineEdit(synced_);
    search_->setPlaceholderText(QStringLiteral("Find someone"));
    search_->setAccessibleName(QStringLiteral("Find someone"));
    search_->setClearButtonEnabled(true);
    // Every keystroke asks for the first page of the new text; the store drops superseded pages.
    connect(search_, &QLineEdit::textChanged, &screen_, &ContactsConnectionScreen::search);
    column->addWidget(search_);

    model_ = new PhoneContactsDirectoryRows(sync_, this);
    list_ = new PaintedListView(synced_);
    list_->setAccessibleName(QStringLiteral("Synced contacts"));
    // The list has no scrolling of its own: fitList makes it as tall as its rows, and the page
    // scrolls around it.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setModel(model_);
    list_->setItemDelegate(new KitRowPainter(contactRowSize, paintContactRow, list_));
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_);
    // Clicking and activating a row lead to the same call, which checks the row number again.
    connect(list_, &PaintedListView::clicked, this,
            [this](const QModelIndex& index, QPoint) { openContact(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { openContact(index.row()); });
    // The list's height depends on its rows, so it is fitted as soon as they change, without
    // waiting for the queued render. The two signals have the same signature, which lets one loop
    // connect them.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &PhoneContactsView::fitList);
    connect(model_, &QAbstractItemModel::modelReset, this, &PhoneContactsView::fitList);

    empty_ = new QWidget(synced_);
    auto* emptyColumn = paddedColumn(empty_, {0, 24, 0, 24}, 6);
    auto* emptySymbol = new QLabel(empty_);
    setSymbolPicture(emptySymbol, QStringLiteral("person.crop.circle"), Palette::secondaryText(), 28, 36);
    emptyColumn->addWidget(emptySymbol, 0, Qt::AlignHCenter);
    emptyTitle_ = screenText(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold), Palette::primaryText(),
                             empty_, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyMessage_ = screenText(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), empty_,
                               Qt::AlignHCenter);
    emptyColumn->addWidget(emptyMessage_);
    column->addWidget(empty_);
    loadMore_ = new QPushButton(QStringLiteral("Load more"), synced_);
    loadMore_->setAccessibleName(QStringLiteral("Load more"));
    // The search text goes along, so that the next page continues the results for what is typed in
    // the field.
    connect(loadMore_, &QPushButton::clicked, this, [this] { screen_.more(search_->text()); });
    column->addWidget(loadMore_, 0, Qt::AlignHCenter);
    loadingMore_ = phoneSpinnerRow(QStringLiteral("Loading contacts…"), synced_);
    column->addWidget(loadingMore_);
    column->addStretch(1);
    pages_->addWidget(synced_);

    // Stays in the stack for good; openContact puts a contact's page into it and closeContact
    // takes it away.
    detailHolder_ = new QWidget(pages_);
    auto* holder = new QVBoxLayout(detailHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(detailHolder_);
}

void PhoneContactsView::fitList()
{
    // An empty list would ask for a height of zero; it is held at 1 and the list is hidden below
    // instead.
    list_->setFixedHeight(std::max(1, list_->contentHeight()));
    list_->setVisible(model_->rowCount() > 0);
}

void PhoneContactsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored. Only
    // a showing by the application itself counts as opening the screen.
    if (!event->spontaneous())
        screen_.opened();
    // The time since the last sync went on while the screen was away.
    render();
}

void PhoneContactsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No one sees the line while the view is hidden, so it needn't be kept up to date. The render
    // in showEvent turns this on again through showSyncLine.
    screen_.followSyncLine(false);
}

// Called from render, from the screen's signal and after a contact opens, because whether the line
// is in view depends on all three.
void PhoneContactsView::showSyncLine()
{
    const auto line = screen_.syncLine();
    syncedAt_->setText(line.value_or(QString()));
    // During a sync the updating row stands in its place.
    syncedAt_->setVisible(!sync_.busy() && line.has_value());
    // isVisible() is true only if all parents are visible too. The line is therefore not followed
    // behind the onboarding or an open contact, even when it has text and isn't hidden itself.
    screen_.followSyncLine(syncedAt_->isVisible());
}

// Sets each part from the present state, on the page in front and on the hidden ones alike, so it
// may be run at any time and repeated without harm.
void PhoneContactsView::render()
{
    using namespace PhoneContactsPresentation;
    // Busy also covers waiting for access, while syncing does not. While the user is choosing an
    // address book, busy is true and syncing false: the onboarding keeps its usual words, and the
    // connect button is visible but disabled.
    const bool busy = sync_.busy();
    // Waiting on the user's choice of an address book is no sync yet.
    const bool syncing = busy && !sync_.awaitingAccess();
    const bool onSynced = page(sync_) == Page::synced;
    const QString error = sync_.error() ? errorLine(*sync_.error()) : QString();

    // An open contact stays in front across renders; the page beneath it is chosen again once it
    // is closed.
    if (!detail_)
        pages_->setCurrentWidget(onSynced ? static_cast<QWidget*>(synced_) : onboarding_);
    // With the directory gone its contact must go too. closeContact renders by itself, but only
    // after clearing detail_, so that inner pass chooses the onboarding page and doesn't come back
    // here.
    if (!onSynced && detail_)
        closeContact();

    // Onboarding.
    orbit_->setSyncing(syncing);
    title_->setText(onboardingTitle(syncing));
    pitch_->setText(onboardingPitch(syncing, screen_.assistantName()));
    syncing_->setVisible(syncing);
    connect_->setVisible(!syncing);
    connect_->setEnabled(!busy);
    note_->setVisible(!syncing);
    const AddressBookAuthorization access = book_.authorization();
    // Only a refusal calls for this button, and not while a request is already running.
    chooseAgain_->setVisible(!busy && ContactsConnectionScreen::refused(access));
    onboardingError_->setText(error);
    onboardingError_->setVisible(!error.isEmpty());
    // While the first sync runs the page asks nothing: only a failure would stand there.
    onboardingFooter_->setVisible(!syncing || !error.isEmpty());

    // Synced.
    options_->setVisible(sync_.status() && sync_.status()->connected);
    options_->setEnabled(!busy);
    strip_->update();
    count_->setText(countLine(sync_.status() ? sync_.status()->count : 0));
    updating_->setVisible(busy);
    showSyncLine();
    // No value means that nothing is to be said about skipped entries, and the label then takes up
    // no room.
    const auto left = skippedLine(sync_.skippedContacts(), sync_.skippedFiles());
    skipped_->setText(left.value_or(QString()));
    skipped_->setVisible(left.has_value());
    syncedError_->setText(error);
    syncedError_->setVisible(!error.isEmpty());
    fitList();
    // A contact can change while the number of rows stays the same, so the rows in view are
    // repainted in any case.
    list_->viewport()->update();
    const bool empty = sync_.contacts().empty();
    // The placeholder is worded from the search text, as an empty directory and a search without a
    // match both end up here. With contacts present its old words stay, hidden.
    if (empty) {
        const Placeholder placeholder = emptyDirectory(search_->text());
        emptyTitle_->setText(placeholder.title);
        emptyMessage_->setText(placeholder.description);
    }
    empty_->setVisible(empty);
    loadMore_->setVisible(sync_.hasMore());
    // Disabled during a load, so the same page can't be asked for twice by clicking again.
    loadMore_->setEnabled(!sync_.directoryLoading());
    loadingMore_->setVisible(sync_.directoryLoading());

    // The synced page loads its first page when it comes up.
    if (onSynced && !shownSynced_)
        screen_.search(search_->text());
    // Remembers the page for the next render, so the first page is asked for only on the change to
    // synced, not at each render. Returning to the onboarding resets it, and the next connection
    // loads afresh.
    shownSynced_ = onSynced;
}

void PhoneContactsView::confirmDisconnect()
{
    // The alert belongs to the window and deletes itself when closed, so nothing here has to keep
    // it.
    auto* alert = new KitAlert(
        QStringLiteral("Disconnect Contacts?"),
        QStringLiteral("Your synced contacts will be removed from your assistant on all devices."), window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* disconnect = alert->addButton(QStringLiteral("Disconnect Contacts"), KitAlert::Role::destructive);
    // Only the destructive button acts; Cancel falls through the comparison and leaves the
    // contacts as they are.
    connect(alert, &KitAlert::buttonClicked, this, [this, disconnect](QAbstractButton* clicked) {
        if (clicked == disconnect)
            screen_.disconnect();
    });
    alert->open();
}

// Null when no contact is open.
QWidget* PhoneContactsView::detail() const
{
    return detail_.data();
}

// Opens the contact in place of any other that is open. The order matters: the identifier is
// copied, the old contact closed, and only then is the new page made and brought to the front.
void PhoneContactsView::openContact(int row)
{
    const auto& contacts = sync_.contacts();
    // A row that is no longer in the sync's list is ignored.
    if (row < 0 || size_t(row) >= contacts.size())
        return;
    // Closing the contact shown may read the directory again, and the rows with it.
    const QString identifier = contacts[size_t(row)].identifier;
    closeContact();
    detail_ = screen_.contact(identifier, detailHolder_);
    detailHolder_->layout()->addWidget(detail_);
    pages_->setCurrentWidget(detailHolder_);
    // Now that the directory page is covered, this stops following the sync line until render
    // shows it again.
    showSyncLine();
    setWindowTitle(detail_->windowTitle());
    // The bar's back control leaves the contact first.
    if (NavigationStack* navigation = NavigationStack::of(this))
        navigation->setInnerPage(this, {.back = [this] { closeContact(); }});
    // Moves the keyboard from the hidden list to the contact just opened.
    detail_->setFocus();
}

// May be called with no contact open, as openContact does; it then only resets the back control
// and the title, and renders.
void PhoneContactsView::closeContact()
{
    if (NavigationStack* navigation = NavigationStack::of(this))
        navigation->clearInnerPage(this);
    if (detail_) {
        // Hidden at once but deleted later, since the call may come from a handler still running
        // in that page.
        detail_->hide();
        detail_->deleteLater();
        // Cleared before the render below, which otherwise would take the contact as still open
        // and leave the emptied holder in front.
        detail_ = nullptr;
    }
    setWindowTitle(QStringLiteral("Desktop Contacts"));
    render();
}

} // namespace tessary
