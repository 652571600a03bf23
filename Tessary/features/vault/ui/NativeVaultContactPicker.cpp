/*
 * Offers the saved contacts in a modal sheet to search, page through and pick from. Typing hands
 * the query to the store and reruns the page's read. The store reports back with two signals:
 * rowsChanged leads to applyRows(), which edits the contact rows, and changed leads to render(),
 * which rebuilds the status area below them. The paging row in that area is also the trigger for
 * more: when it is in view, pageIfShown() asks the screen for the next page. A press on a row ends
 * in select(), which reports the contact and closes the sheet.
 */
#include "Tessary/features/vault/ui/NativeVaultContactPicker.h"

#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QAbstractButton>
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

namespace {

// One contact: the whole row takes the tap.
class PickerRow : public QAbstractButton {
public:
    PickerRow(const NativeContact& contact, bool linked)
    {
        const QString name = contact.name();
        setAccessibleName(linked ? name + QStringLiteral(", Linked") : name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        auto* row = new MiniDesignRow(name, contact.fields.company, QStringLiteral("doc.text"),
                                      VaultContactPickerStore::initials(name), std::nullopt, std::nullopt, this);
        // The nested row would otherwise take the mouse events itself; letting them through makes
        // the whole surface act as this button.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(row, 1);
        if (linked) {
            auto* check = new QLabel(this);
            setSymbolPicture(check, QStringLiteral("checkmark"), vaultAccentColor(), 15, 18);
            check->setAccessibleName(QStringLiteral("Linked"));
            line->addWidget(check);
        }
    }

protected:
    // The wash lies under the child widgets, which draw the contact itself. A pressed row takes
    // the stronger tint even when it also has the focus.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus() && !isDown())
            return;
        QPainter p(this);
        QColor wash = vaultAccentColor().current();
        wash.setAlphaF(isDown() ? 0.14f : 0.08f);
        p.fillRect(rect(), wash);
    }
};

// The sheet's content: it reads the first page as it shows and again for each new search.
class PickerPage : public MiniAppPage {
public:
    PickerPage(MiniAppRead& read, QWidget* parent) : MiniAppPage(&read, parent) { }
    QString title() const override { return QStringLiteral("Choose a contact"); }
};

} // namespace

// Members are initialised in the order the class declares them, so read_ has to be declared before
// model_ and page_, which are both made from it. The screen is used through a reference and must
// outlive the sheet.
NativeVaultContactPicker::NativeVaultContactPicker(VaultListScreen& screen, std::optional<QString> selected,
                                                   std::function<void(const NativeContact&)> onSelect, QWidget* parent)
    : KitSheet(parent, QSize(520, 620)), screen_(screen), session_(screen.session()), selected_(std::move(selected)),
      onSelect_(std::move(onSelect)), read_(screen.contacts()), model_(read_->store()),
      page_(new PickerPage(*read_, this))
{
    setWindowTitle(QStringLiteral("Choose a contact"));
    setAccessibleName(QStringLiteral("Choose a contact"));
    setModal(true);
    setContent(page_, Content::fills);
    auto* column = paddedColumn(page_, {20, 4, 20, 16}, 12);
    // The sheet is a page of the vault: its colours behind and in the bar.
    setPaletteColour(this, QPalette::Window, vaultBackgroundColor());
    wayOut()->setInk(vaultAccentColor());
    bar()->titleView()->setColour(vaultPrimaryTextColor());
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search contacts"));
    search_->setAccessibleName(QStringLiteral("Search contacts"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The query has to be set before the read is rerun, or the read would still go by the
        // previous text.
        model_.setQuery(text);
        page_->runKeyed();
    });
    column->addWidget(search_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    // The rows and the status area are separate widgets in one column, so render() can empty the
    // status without touching the contacts or shifting their indices. The stretch keeps a short
    // list at the top.
    auto* page = new QWidget;
    auto* list = flatColumn(page, 4);
    rowsPage_ = new QWidget(page);
    rowsColumn_ = flatColumn(rowsPage_, 4);
    list->addWidget(rowsPage_);
    auto* status = new QWidget(page);
    statusColumn_ = new QVBoxLayout(status);
    statusColumn_->setContentsMargins(0, 0, 0, 0);
    list->addWidget(status);
    list->addStretch(1);
    scroll_->setWidget(page);
    makeSeeThrough(scroll_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeVaultContactPicker::pageIfShown);
    connect(&model_, &VaultContactPickerStore::rowsChanged, this, &NativeVaultContactPicker::applyRows);
    connect(&model_, &VaultContactPickerStore::changed, this, &NativeVaultContactPicker::render);
    // A change of account closes the sheet without a choice. The store is told first, and
    // onSelect_ is not called on this path.
    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        model_.accountChanged();
        reject();
    });
    render();
}

NativeVaultContactPicker::~NativeVaultContactPicker() = default;

QList<QAbstractButton*> NativeVaultContactPicker::rows() const
{
    QList<QAbstractButton*> out;
    // The list follows the layout from top to bottom, which is the order of the store's contacts.
    for (int i = 0; i < rowsColumn_->count(); ++i)
        if (auto* row = qobject_cast<QAbstractButton*>(rowsColumn_->itemAt(i)->widget()))
            out << row;
    return out;
}

void NativeVaultContactPicker::select(const NativeContact& contact)
{
    // One sheet reports one contact. The flag is set before the callback runs, so a second press
    // that arrives during it is dropped. The callback must not delete the sheet, because accept()
    // still follows.
    if (selecting_)
        return;
    selecting_ = true;
    if (onSelect_)
        onSelect_(contact);
    accept();
}

void NativeVaultContactPicker::applyRows(const std::vector<RowChange>& changes)
{
    // Rows are added as pages arrive and dropped only when the list starts over.
    const auto& contacts = model_.contacts();
    for (const RowChange& change : changes) {
        // A reset empties the column and then goes on to the loop below, which builds the rows of
        // the new list from the same change.
        if (change.kind == RowChange::Kind::reset)
            while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
                delete item->widget();
                delete item;
            }
        if (change.kind != RowChange::Kind::reset && change.kind != RowChange::Kind::inserted)
            continue;
        // Row i stands for contact i, so the index serves both the store and the layout. An
        // insertion with first 20 and count 20 fills places 20 to 39.
        for (qsizetype i = change.first; i < change.first + change.count; ++i) {
            const NativeContact& contact = contacts[size_t(i)];
            auto* row = new PickerRow(contact, selected_ && *selected_ == contact.id);
            row->setParent(rowsPage_);
            // The handler keeps its own copy of the contact, because a reference into the store's
            // list could dangle once that list grows or starts over.
            connect(row, &QAbstractButton::clicked, this, [this, contact] { select(contact); });
            rowsColumn_->insertWidget(int(i), row);
        }
    }
}

void NativeVaultContactPicker::render()
{
    // "Try again" may be the sender of this change: the old status rows go once it has returned.
    emptyLayout(statusColumn_);
    QWidget* status = statusColumn_->parentWidget();
    if (model_.loading())
        statusColumn_->addWidget(new MiniDesignLoading(QStringLiteral("Loading contacts"), 4, status));
    if (model_.error()) {
        statusColumn_->addWidget(new MiniDesignNotice(QStringLiteral("Contacts unavailable"), *model_.error(),
                                                      QStringLiteral("person.crop.circle"), status));
        auto* retry = new QPushButton(QStringLiteral("Try again"), status);
        retry->setAccessibleName(QStringLiteral("Try again"));
        connect(retry, &QPushButton::clicked, this, [this] { screen_.moreContacts(model_); });
        statusColumn_->addWidget(retry);
    }
    if (model_.empty())
        statusColumn_->addWidget(
            new MiniDesignEmpty(QStringLiteral("person.crop.circle"), QStringLiteral("No matching contacts"),
                                QStringLiteral("Try another name, email, or phone."), std::nullopt,
                                MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), status));
    // The old paging row has just been removed with the rest, so the pointer is cleared before
    // anything can measure it. After an error no new one is made: the next try is left to the
    // button instead of repeating by itself.
    pagingRow_ = nullptr;
    if (model_.more() && !model_.error()) {
        auto* paging = new QLabel(QStringLiteral("Loading more…"), status);
        paging->setAlignment(Qt::AlignHCenter);
        paging->setFont(MiniDesignText::font(TextStyle::caption));
        pagingRow_ = paging;
        statusColumn_->addWidget(paging);
    }
    // A short page leaves the paging row in view: the next page follows at once.
    QTimer::singleShot(0, this, &NativeVaultContactPicker::pageIfShown);
}

void NativeVaultContactPicker::pageIfShown()
{
    // Scrolling and rendering can both call this many times in a row; the loading test keeps them
    // from asking for a page while one is on its way.
    if (!pagingRow_ || model_.loading() || !isVisible())
        return;
    const QRect shown = scroll_->viewport()->rect();
    // The row's place is converted to the viewport's coordinates before the comparison. In a
    // viewport 400 high a row whose top is at 390 counts as shown, and one at 400 does not.
    const QRect row(pagingRow_->mapTo(scroll_->viewport(), QPoint(0, 0)), pagingRow_->size());
    if (shown.intersects(row))
        screen_.moreContacts(model_);
}

} // namespace tessary
