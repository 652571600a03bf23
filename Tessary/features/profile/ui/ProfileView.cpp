/*
 * Paints the sign-in details page from a store and turns clicks back into store calls. Data flows
 * one way: the store signals a change, sync() reads its whole state again and updates widgets that
 * were built once in the constructor. The identifier sheet opens straight from a click, while the
 * deletion alert appears only when sync() finds the store asking for confirmation. Both dialogs
 * delete themselves on closing and are held by weak pointers, so a null pointer means that none is
 * open.
 */
#include "Tessary/features/profile/ui/ProfileView.h"

#include "Tessary/features/profile/ProfileStore.h"
#include "Tessary/features/profile/ProfileStyle.h"
#include "Tessary/features/profile/ui/AccountListPage.h"
#include "Tessary/features/profile/ui/AddIdentifierView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace S = ProfileStyle;

namespace {

// A contact row: the whole row is the button; its title leads and its value trails.
QPushButton* contactButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // QPushButton takes its size hint from its own text and icon, not from a layout placed inside
    // it, so the row height has to be set here.
    button->setMinimumHeight(S::rowHeight);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new MiniDesignLabel(title, MiniDesignText::font(TextStyle::body), Palette::primaryText(), button);
    // Both labels let the mouse through; otherwise they would lie over the button and the pointer
    // would meet them first.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* value =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body), Palette::secondaryText(), button);
    // showRow() finds the label by this name, so the two strings must stay equal: the result of
    // that lookup is used without a null check.
    value->setObjectName(QStringLiteral("value"));
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(value);
    return button;
}

void showRow(QPushButton* button, const ProfileStore::Row& row)
{
    auto* value = button->findChild<MiniDesignLabel*>(QStringLiteral("value"));
    value->setText(row.value);
    value->setColour(row.add ? Palette::accent() : Palette::secondaryText());
    // The button has no text of its own, so a screen reader gets title and value joined: "Email"
    // with the value "Add" is read as "Email, Add".
    button->setAccessibleName(row.title + QStringLiteral(", ") + row.value);
}

} // namespace

ProfileView::ProfileView(ProfileStore* store, SheetContent sheetContent, QWidget* parent)
    : QWidget(parent), sheetContent_(std::move(sheetContent)), model_(store)
{
    setWindowTitle(QStringLiteral("Sign-in details"));
    model_->setParent(this);

    page_ = AccountListPage::filling(this);
    loading_ = page_->addLoadingSection();

    auto* rows = new QWidget;
    auto* rowsLayout = flatColumn(rows, 0);
    email_ = contactButton(QStringLiteral("Email"), rows);
    phone_ = contactButton(QStringLiteral("Phone"), rows);
    rowsLayout->addWidget(email_);
    rowsLayout->addWidget(phone_);
    contact_ = page_->addSection(QStringLiteral("Contact"), rows);

    auto* deleteButton = new KitTextButton(QStringLiteral("Delete Account"), QFont(), S::rowHeight);
    deleteButton->setInk(Palette::destructive());
    // The whole row takes the click.
    deleteButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    delete_ = deleteButton;
    deletion_ = page_->addSection(QString(), delete_);

    page_->addErrorSection();

    connect(email_, &QPushButton::clicked, this, [this] { openSheet(IdentifierType::email); });
    connect(phone_, &QPushButton::clicked, this, [this] { openSheet(IdentifierType::phone); });
    connect(delete_, &QAbstractButton::clicked, model_, &ProfileStore::tapDeleteAccount);
    // The desktop's refresh key stands in for pulling the list down.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this, [this] { emit readRequested(); });
    // Limits the key to times when focus is in this page or its children; the default context
    // would answer anywhere in the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(model_, &ProfileStore::changed, this, &ProfileView::sync);
    // The signal reports later changes only, so the first state is drawn by hand, after all the
    // widgets that sync() uses exist.
    sync();
}

void ProfileView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a minimised window being
    // restored, and do not start another read.
    if (!event->spontaneous())
        emit readRequested();
}

void ProfileView::openSheet(IdentifierType type)
{
    // One sheet at a time: the test comes before the store is told, so a second click leaves the
    // store's state alone as well.
    if (sheet_)
        return;
    model_->openIdentifierSheet(type);
    auto* sheet = new KitSheet(this, QSize(S::sheetWidth, S::sheetHeight));
    sheet_ = sheet;
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    // Built only with a session; the sheet is empty otherwise. The page brings the sheet's bar.
    sheetView_ = sheetContent_ ? sheetContent_(type, sheet_) : nullptr;
    if (sheetView_) {
        sheet->setBarShown(false);
        sheet->setContent(sheetView_, KitSheet::Content::fills);
        connect(sheetView_, &AddIdentifierView::closeRequested, sheet_, &QDialog::accept);
        sheet_->setWindowTitle(sheetView_->windowTitle());
    }
    // QDialog emits finished on accept and reject alike, so the store hears of the closing
    // whichever way the sheet ends, even when it had no content.
    connect(sheet_, &QDialog::finished, model_, &ProfileStore::sheetClosed);
    sheet_->open();
}

KitAlert* ProfileView::deletionAlert() const
{
    // Null when no alert is up. The conversion from QPointer needs the complete KitAlert type,
    // which the header only forward-declares.
    return alert_;
}

void ProfileView::sync()
{
    // One value drives both sections, so loading and contact never show together; a value other
    // than these two hides both.
    const auto first = model_->firstSection();
    loading_->setVisible(first == ProfileStore::FirstSection::loading);
    contact_->setVisible(first == ProfileStore::FirstSection::contact);
    showRow(email_, model_->row(IdentifierType::email));
    showRow(phone_, model_->row(IdentifierType::phone));
    deletion_->setVisible(model_->deletionVisible());
    delete_->setEnabled(!model_->isDeletingAccount());
    // A failed answer shows the backend's sentence, never its body.
    page_->setError(APIErrorMessage::text(model_->errorMessage()));

    // The store's flag can stay up through several changes, each running sync(); the test of
    // alert_ keeps them from stacking further alerts.
    if (model_->showDeleteAccountConfirmation() && !alert_) {
        alert_ = new KitAlert(QStringLiteral("Delete Account?"),
                              QStringLiteral("This permanently deletes your account and signs you out."), this);
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        alert_->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
        QAbstractButton* confirm = alert_->addButton(QStringLiteral("Delete Account"), KitAlert::Role::destructive);
        QPointer<ProfileStore> model(model_);
        // The confirm pointer is only compared with the clicked button, never dereferenced. Any
        // other button counts as a cancel.
        connect(alert_, &KitAlert::buttonClicked, model_, [model, confirm](QAbstractButton* clicked) {
            if (!model)
                return;
            if (clicked == confirm)
                model->confirmDeletion();
            else
                model->cancelDeletion();
        });
        // Covers leaving without a button, such as with Escape. The flag is checked first so that
        // a rejection arriving after the store has taken an answer does not cancel again.
        connect(alert_, &QDialog::rejected, model_, [model] {
            if (model && model->showDeleteAccountConfirmation())
                model->cancelDeletion();
        });
        alert_->open();
    }
}

} // namespace tessary
