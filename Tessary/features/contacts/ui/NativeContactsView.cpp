/*
 * Draws a contacts page from a store and sends what the user does back to the screen object. The
 * store's rows reach the list through ContactRows, which follows row changes on its own
 * connection, while the store's general change signal runs render() for the picker and the status
 * area. Each row is sized and painted by free functions that look the row up again by index, so no
 * contact data is kept in the view. Photos are decoded away from painting: the first paint of a
 * row asks for its picture and draws without it, and a later repaint picks it up. Scrolling to the
 * end of the list, or having a list too short to scroll, asks the screen for the next page.
 */
#include "Tessary/features/contacts/ui/NativeContactsView.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "TessaryCore/base/StrictBase64.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/contacts/ContactText.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

// ---- photos ----

std::optional<QByteArray> ContactPhotos::bytes(const QString& photo)
{
    return strictBase64(photo);
}

// Called from painting, so it must not wait: it answers from the cache or starts a decode and
// returns nothing for now. The decoded() signal then brings the repaint that finds the picture.
std::optional<QImage> ContactPhotos::photo(const NativeContact& contact)
{
    if (!contact.photo || contact.photo->isEmpty())
        return std::nullopt;
    // The hash of the photo text is part of the key, so a contact whose photo changes misses the
    // old entry and gets a new decode. The contact's own key keeps apart two contacts that carry
    // the same photo.
    const QString key = contact.key() + u':' + QString::number(qHash(*contact.photo));
    const auto found = photos_.constFind(key);
    // A found entry may itself be empty, which means the decode is still running or gave no
    // picture. Both cases return without starting another.
    if (found != photos_.constEnd())
        return *found;
    // The empty entry goes in before the decode starts. Without it, each repaint during the decode
    // would miss the cache and queue the same work again.
    photos_.insert(key, std::nullopt);
    // The job takes its own copy of the photo text, since the contact belongs to the store and may
    // change or go away while the decode runs.
    auto future = DecodingService::shared().run(
        [text = *contact.photo]() -> Picture {
            const auto raw = bytes(text);
            if (!raw)
                return Picture{};
            // The size asked for covers 200 by 200 with the proportions kept, so a 400 by 300
            // photo would come out near 267 by 200, with its shorter side still filling the
            // square.
            return DecodingService::decodeNow(*raw, PicturePurpose::thumbnail, QSize(200, 200),
                                              Qt::KeepAspectRatioByExpanding);
        },
        this);
    DecodingService::deliver(future, this, [this, key](const Picture& picture) {
        // A failed decode leaves the empty entry in place, so the same photo text is not tried
        // again by this object and no repaint is asked for.
        if (!picture.ok())
            return;
        photos_.insert(key, picture.image);
        emit decoded();
    });
    return std::nullopt;
}

// ---- rows ----

ContactRows::ContactRows(const ContactsStore& store, QObject* parent) : ListRows(parent), store_(store)
{
    // Starts from the rows the store already holds. After this, the count moves only by the
    // changes the store reports, so the connection below has to stand for as long as the model is
    // in use.
    adoptRows(int(store_.rows().size()));
    connect(&store_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
}

// Resolves an index to either a heading or a contact. The contact pointer leads into the store's
// own vector, so use it at once and don't keep it across a change to the store.
ContactRows::Row ContactRows::at(int row) const
{
    const auto& rows = store_.rows();
    // The index must lie within both the followed count and the store's present rows, as the two
    // can differ while a change is being passed on. Outside either, the result is an empty Row
    // with no letter and no contact.
    if (row < 0 || row >= followedCount() || size_t(row) >= rows.size())
        return {};
    const ContactsStore::Row& shown = rows[size_t(row)];
    const auto& contacts = store_.contacts();
    // A negative contact index marks a heading. An index past the end of the contacts is treated
    // the same way rather than read out of bounds.
    if (shown.contact >= 0 && size_t(shown.contact) < contacts.size())
        return Row{QString(), &contacts[size_t(shown.contact)]};
    return Row{shown.letter, nullptr};
}

int ContactRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and a row has no children.
    return parent.isValid() ? 0 : followedCount();
}

QVariant ContactRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row row = at(index.row());
    // The name goes through the phone formatter because a contact's name can be a bare number.
    // Painting does the same when it draws the name in one piece.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.contact ? formatUSPhone(row.contact->name()) : row.letter;
    // The description holds the source as well as the id, so two contacts from different sources
    // that share an id still differ. Headings have no description.
    if (role == Qt::AccessibleDescriptionRole && row.contact)
        return QStringLiteral("contact-") + ContactSources::id(row.contact->source) + u'-' + row.contact->id;
    return {};
}

namespace {

constexpr int avatarSize = 46;

QSize contactEntrySize(const ContactRows::Row& row)
{
    if (!row.contact)
        return QSize(200, QFontMetrics(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold)).height() + 18);
    // A contact row is 71 high: the 46 avatar, 12 above and 12 below it, and 1 for the separator.
    // These numbers must stay in step with the offsets in paintContactEntry. The width of 200 is
    // only nominal, as painting uses the rectangle it is given.
    return QSize(200, avatarSize + 24 + 1);
}

// A letter's heading, or a contact: the avatar, the name with the family name in bold, the company.
void paintContactEntry(QPainter* painter, const QStyleOptionViewItem& option, const ContactRows::Row& row,
                       ContactPhotos& photos)
{
    const QRect r = option.rect;
    if (!row.contact) {
        painter->fillRect(r, Palette::background().current());
        painter->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        painter->setPen(Palette::secondaryText().current());
        painter->drawText(r.adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, row.letter);
        return;
    }
    const NativeContact& contact = *row.contact;
    const QRectF badge(r.left() + 20, r.top() + 12, avatarSize, avatarSize);
    MiniDesignPerson::paint(*painter, badge, ContactText::initials(contact), photos.photo(contact));

    // For a row starting at 0 the avatar ends at 20 + 46 = 66, and 14 more puts the text at 80,
    // the same inset the separator uses. Changing one of these means changing the other.
    const int textLeft = int(badge.right()) + 14;
    const QRect text(textLeft, r.top() + 12, r.right() - 20 - textLeft, avatarSize);
    const QString name = contact.name();
    const QString family = contact.fields.family_name;
    const QFont body = MiniDesignText::font(TextStyle::body);
    const QString company = contact.fields.company;
    const QFontMetrics metrics(body);
    const QFont sub = MiniDesignText::font(TextStyle::subheadline);
    // The height of the text block, with the company line and its gap of 3 counted only when there
    // is a company. The block is centred against the avatar: with line heights of 20 and 16 it is
    // 39 high and starts (46 - 39) / 2 = 3 below the avatar's top; without a company it starts 13
    // below.
    const int lines = metrics.height() + (company.isEmpty() ? 0 : 3 + QFontMetrics(sub).height());
    int y = text.top() + (text.height() - lines) / 2;
    painter->setPen(Palette::primaryText().current());
    const QRect titleBox(text.left(), y, text.width(), metrics.height());
    // The split works only when the family name ends the full name. "Ada Byron" with the family
    // name "Byron" gives the head "Ada ", its space included, and then "Byron" in bold. A name
    // with the family name first, or with none, takes the other branch and is drawn whole.
    if (!family.isEmpty() && name.endsWith(family)) {
        const QString head = name.left(name.size() - family.size());
        painter->setFont(body);
        const QString shown = metrics.elidedText(head, Qt::ElideRight, titleBox.width());
        painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
        QFont bold = body;
        bold.setWeight(QFont::Bold);
        painter->setFont(bold);
        // Measures the elided head, not the full one, so the family name starts right where the
        // drawn text ends and is elided to the width that is left.
        const int used = metrics.horizontalAdvance(shown);
        painter->drawText(titleBox.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(family, Qt::ElideRight, titleBox.width() - used));
    } else {
        QFont medium = body;
        medium.setWeight(QFont::Medium);
        painter->setFont(medium);
        painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(medium).elidedText(formatUSPhone(name), Qt::ElideRight, titleBox.width()));
    }
    if (!company.isEmpty()) {
        y += metrics.height() + 3;
        painter->setFont(sub);
        painter->setPen(Palette::secondaryText().current());
        painter->drawText(QRect(text.left(), y, text.width(), QFontMetrics(sub).height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(sub).elidedText(company, Qt::ElideRight, text.width()));
    }
    // Inset 80 from the leading edge, and as far in from the trailing one as the row's text.
    painter->fillRect(QRect(r.left() + 80, r.bottom(), r.width() - 80 - 20, 1), Palette::separator().current());
}

// The order of the picker's segments. The constructor's labels must be listed in the same order,
// because a chosen index is looked up here and render() turns the store's source back into an
// index by its place here.
const std::array<NativeContactSource, 3> pickerOrder{NativeContactSource::iphone, NativeContactSource::google,
                                                     NativeContactSource::quibb};

} // namespace

// ---- the screen ----

QString NativeContactsView::title(const std::optional<NativeContactSource>& source)
{
    return source ? ContactSources::label(*source) + QStringLiteral(" Contacts") : QStringLiteral("Contacts");
}

NativeContactsView::NativeContactsView(ContactsScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), model_(screen.store()), photos_(new ContactPhotos(this))
{
    // A fixed source makes this a page for that source alone: the picker and the own card are then
    // not built, and picker_ stays null, which render() checks for.
    const std::optional<NativeContactSource> initialSource = model_.initialSource();
    auto* page = new QWidget;
    auto* column = flatColumn(page, 0);

    auto* header = new QWidget(page);
    auto* headerLayout = paddedColumn(header, {20, 12, 20, 22}, 16);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(9);
    search_ = new QLineEdit(header);
    search_->setPlaceholderText(QStringLiteral("Search contacts"));
    search_->setAccessibleName(QStringLiteral("Search contacts"));
    searchRow->addWidget(search_, 1);
    // The page's one action, as a bar item: the plus and its words in the ink, with room around them.
    auto* add = new KitTextButton(QStringLiteral("New contact"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                  36, 0, header);
    add->setSymbol(QStringLiteral("plus"));
    add->setPadding(QMargins(12, 0, 12, 0));
    add->setAccessibleName(QStringLiteral("New contact"));
    searchRow->addWidget(add);
    headerLayout->addLayout(searchRow);
    if (!initialSource) {
        picker_ = new KitSegmentedControl(
            {ContactSources::label(NativeContactSource::iphone), QStringLiteral("Google"), QStringLiteral("Quibb")}, 0,
            header);
        picker_->setAccessibleName(QStringLiteral("Contact source"));
        headerLayout->addWidget(picker_);
        connect(picker_, &KitSegmentedControl::chosen, this, [this](int index) {
            if (index >= 0 && index < 3)
                screen_.choose(pickerOrder[size_t(index)]);
        });
    }
    column->addWidget(header);

    if (!initialSource) {
        auto* card = new KitRowButton(new MiniDesignRow(QStringLiteral("Me"), QStringLiteral("Your contact card"),
                                                        QStringLiteral("person.crop.circle")),
                                      page);
        card->setAccessibleName(QStringLiteral("Me"));
        auto* cardHolder = new QWidget(page);
        auto* cardLayout = new QVBoxLayout(cardHolder);
        cardLayout->setContentsMargins(20, 0, 20, 16);
        cardLayout->addWidget(card);
        column->addWidget(cardHolder);
        connect(card, &QAbstractButton::clicked, this, [this] { screen_.openOwnCard(); });
    }

    rows_ = new ContactRows(model_, this);
    list_ = new PaintedListView(page);
    list_->setModel(rows_);
    // The size and paint functions share one lookup by row number, so the height and the drawing
    // of a row come from the same store data. The pointers are captured by value, and the view
    // owns both objects.
    auto size = [rows = rows_](const QStyleOptionViewItem&, const QModelIndex& index) {
        return contactEntrySize(rows->at(index.row()));
    };
    auto paint = [rows = rows_, photos = photos_](QPainter* painter, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) {
        paintContactEntry(painter, option, rows->at(index.row()), *photos);
    };
    list_->setItemDelegate(new KitRowPainter(std::move(size), std::move(paint), list_, {}));
    list_->setAccessibleName(QStringLiteral("Contacts"));
    list_->setFrameShape(QFrame::NoFrame);
    column->addWidget(list_, 1);
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) {
        // Headings carry no contact, so a click on one does nothing. The activated handler below
        // keeps the same rule.
        if (const NativeContact* contact = rows_->at(index.row()).contact)
            screen_.openContact(*contact);
    });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) {
        if (const NativeContact* contact = rows_->at(index.row()).contact)
            screen_.openContact(*contact);
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeContactsView::checkLoadMore);
    // The signal does not say whose photo arrived, so the whole viewport is repainted. Painting
    // then finds the picture in the cache.
    connect(photos_, &ContactPhotos::decoded, list_->viewport(), qOverload<>(&QWidget::update));

    // The status scrolls rather than squeezing its texts when the window is short.
    statusScroll_ = new QScrollArea(page);
    statusScroll_->setFrameShape(QFrame::NoFrame);
    statusScroll_->setWidgetResizable(true);
    statusScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statusScroll_->viewport()->setAutoFillBackground(false);
    statusArea_ = new QWidget;
    statusLayout_ = new QVBoxLayout(statusArea_);
    statusLayout_->setContentsMargins(24, 24, 24, 24);
    // QScrollArea::setWidget turns on the widget's background fill, so the call that turns it off
    // has to come after it.
    statusScroll_->setWidget(statusArea_);
    statusArea_->setAutoFillBackground(false); // the scroll area filled it
    column->addWidget(statusScroll_);

    // The list keeps the list column whatever the window's width; the header's and the rows' insets stand
    // inside it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(readableWidth(page, MiniDesignPageLayout::list));

    connect(search_, &QLineEdit::textChanged, &screen_, &ContactsScreen::search);
    connect(add, &QAbstractButton::clicked, &screen_, &ContactsScreen::openNewContact);
    connect(&model_, &ChangeNotifier::changed, this, &NativeContactsView::render);
    // The store may already hold contacts or a status, and no change signal has reached this page
    // for them, so the first drawing is done by hand. It comes last because it uses the list and
    // the status widgets made above.
    render();
}

NativeContactsView::~NativeContactsView() = default;

QString NativeContactsView::title() const
{
    return title(model_.initialSource());
}

// Runs for each change of the store, so whatever it does must bear repeating.
void NativeContactsView::render()
{
    if (picker_) {
        // The selected segment is set from the store and not from the click, so the picker also
        // follows a source that was changed elsewhere.
        const auto at = std::find(pickerOrder.begin(), pickerOrder.end(), model_.source());
        picker_->setSelected(int(at - pickerOrder.begin()));
    }
    renderStatus();
    // An outcome is handed over on each render that finds one, so the recorder can be given the
    // same outcome more than once. A page for which no recorder is found skips this.
    if (const auto outcome = model_.outcome())
        if (MiniAppLoadRecorder* recorder = MiniAppLoadRecorder::of(this))
            recorder->record(*outcome);
}

// Rebuilds the block for the store's status, then shares the height between the list and the
// status area. The content must be in place before the sizes are worked out, since they come from
// its size hint.
void NativeContactsView::renderStatus()
{
    using Status = ContactsStore::Status;
    const Status status = model_.status();
    const bool empty = model_.contacts().empty();
    // An unchanged status keeps its widgets, so a spinner is not replaced on each change of the
    // store. Failure, empty and connect are rebuilt even so, because their words depend on whether
    // contacts are loaded, on the query or on the source. On the first call shownStatus_ has no
    // value, so it matches no status.
    if (shownStatus_ == status && status != Status::failure && status != Status::empty && status != Status::connect)
        return;
    shownStatus_ = status;
    emptyLayout(statusLayout_);
    QWidget* shown = nullptr;
    const QFont emptyTitle = MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
    switch (status) {
    case Status::nothing: break;
    case Status::refreshing: {
        auto* label = new QLabel(QStringLiteral("Refreshing contacts"), statusArea_);
        label->setFont(MiniDesignText::font(TextStyle::footnote));
        label->setAlignment(Qt::AlignCenter);
        shown = label;
        break;
    }
    case Status::skeleton: shown = new MiniDesignLoading(QStringLiteral("Loading contacts"), 4, statusArea_); break;
    case Status::failure: {
        auto* box = new QWidget(statusArea_);
        auto* layout = flatColumn(box, 12);
        layout->addWidget(new MiniDesignNotice(QStringLiteral("Contacts couldn\u2019t refresh"),
                                               empty
                                                   ? QStringLiteral("Check your connection and try again.")
                                                   : QStringLiteral("Previously loaded contacts are still available."),
                                               QStringLiteral("wifi.exclamationmark"), box));
        layout->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), QStringLiteral("arrow.clockwise"), MiniDesignActionKind::secondary, false,
            std::nullopt, std::nullopt, [this] { screen_.retry(); }, box));
        shown = box;
        break;
    }
    case Status::connect: {
        auto* box = new QWidget(statusArea_);
        auto* layout = flatColumn(box, 16);
        const QString label = ContactSources::label(model_.source());
        layout->addWidget(new MiniDesignEmpty(QStringLiteral("person.crop.circle.badge.plus"),
                                              QStringLiteral("Connect ") + label + QStringLiteral(" Contacts"),
                                              QStringLiteral("Keep the people you know close at hand."), std::nullopt,
                                              emptyTitle, box));
        // The source is copied into the button's action, so a click manages the source named in
        // the text above it, whatever the store has moved to since.
        const NativeContactSource source = model_.source();
        layout->addWidget(new MiniDesignAction(
            QStringLiteral("Connect contacts"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt,
            std::nullopt, [this, source] { screen_.manage(source); }, box));
        shown = box;
        break;
    }
    case Status::empty: {
        // The same status covers a search without matches and a source without contacts; only a
        // non-empty query tells them apart.
        const bool searching = !model_.query().isEmpty();
        shown =
            new MiniDesignEmpty(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("person.crop.circle"),
                                searching ? QStringLiteral("No matching contacts") : QStringLiteral("No contacts yet"),
                                searching ? QStringLiteral("Try another name or number.")
                                          : QStringLiteral("Contacts shared with Quibb will appear here."),
                                std::nullopt, emptyTitle, statusArea_);
        break;
    }
    case Status::loadingMore: {
        // The indicator at the list's end: it shows, and loads the next page, once the list is scrolled there.
        auto* box = new QWidget(statusArea_);
        auto* row = flatRow(box, 0);
        auto* spinner = new ProgressSpinner(20, Palette::secondaryText(), box);
        spinner->setAccessibleName(QStringLiteral("Loading more contacts"));
        row->addStretch(1);
        row->addWidget(spinner);
        row->addStretch(1);
        shown = box;
        // A list too short to scroll sends no scroll signal, so the check is started here. The
        // zero timer puts it off until control is back in the event loop, which also keeps the
        // request for more out of the store's own change signal.
        QTimer::singleShot(0, this, &NativeContactsView::checkLoadMore);
        break;
    }
    }
    // In the room the list leaves, the block stands together in its middle; under a list the room is
    // the block's own height.
    if (shown) {
        statusLayout_->addStretch(1);
        statusLayout_->addWidget(shown);
        statusLayout_->addStretch(1);
    }
    statusScroll_->setVisible(shown != nullptr && (status != Status::loadingMore || listAtEnd()));
    // With nothing to list, the connect or empty state takes the list's room and scrolls when the window is
    // short; under a list the status is as tall as what it says, and the list's bar is the one bar.
    const bool listed = rows_->rowCount() > 0 || (status != Status::connect && status != Status::empty);
    list_->setVisible(listed);
    statusScroll_->setVerticalScrollBarPolicy(listed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int height = statusArea_->sizeHint().height();
    // Equal minimum and maximum fix the area at its content's height under a list. Otherwise both
    // limits are lifted, which also undoes a height fixed by an earlier status.
    statusScroll_->setMinimumHeight(listed ? height : 0);
    statusScroll_->setMaximumHeight(listed ? height : QWIDGETSIZE_MAX);
}

bool NativeContactsView::listAtEnd() const
{
    // The indicator stands under the last row: it is in view once the list is scrolled to its end.
    const QScrollBar* bar = list_->verticalScrollBar();
    // The slack of 4 lets a position just short of the end count: with a maximum of 900, 896 is at
    // the end and 895 is not. A list that does not scroll has 0 for both, and 0 >= -4 holds.
    return bar->value() >= bar->maximum() - 4;
}

// Reached from each movement of the scroll bar and from the timer in renderStatus(), so the status
// is checked first and other states leave the area as it is.
void NativeContactsView::checkLoadMore()
{
    if (model_.status() != ContactsStore::Status::loadingMore)
        return;
    // The position is read once, before the area is shown. Showing it takes height from the list
    // and moves its end, so a second reading could give another answer.
    const bool atEnd = listAtEnd();
    statusScroll_->setVisible(atEnd);
    // While the status stays at loadingMore, each further scroll movement at the end calls this
    // again, so more() can be called several times for one page.
    if (atEnd)
        screen_.more();
}

} // namespace tessary
