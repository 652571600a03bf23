#include "Tessary/features/contacts/ui/PhoneContactsChooser.h"

#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroSignal>

namespace tessary {

PhoneContactsChooser::PhoneContactsChooser(QWidget* parent) : KitSheet(parent, QSize(440, 480))
{
    setWindowTitle(QStringLiteral("Share Contacts"));
    setAccessibleName(QStringLiteral("Share Contacts"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* note = new MiniDesignLabel(QStringLiteral("Choose an address book of your accounts, or a vCard file."),
                                     MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), content);
    note->setWordWrap(true);
    column->addWidget(note);
    sources_ = new QVBoxLayout;
    sources_->setSpacing(8);
    column->addLayout(sources_);
    setContent(content);
    // The file is the way that is always there: under the address books, however many they are.
    setFooter(new MiniDesignAction(
        QStringLiteral("Choose a vCard File…"), QStringLiteral("doc"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt, [this] { chooseFile(); }, this));

    // Asking the desktop's registry may wait for its service to start: never on the window's thread.
    auto* watcher = new QFutureWatcher<std::vector<AddressBookSourceInfo>>(this);
    connect(watcher, &QFutureWatcher<std::vector<AddressBookSourceInfo>>::finished, this,
            [this, watcher] { listSources(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(&DesktopAddressBook::desktopSources, AddressBookPart::shared()));
}

void PhoneContactsChooser::listSources(const std::vector<AddressBookSourceInfo>& sources)
{
    for (const AddressBookSourceInfo& source : sources) {
        AddressBookChoice choice;
        choice.kind = AddressBookChoice::Kind::desktop;
        choice.sources = {source.uid};
        auto* book = new MiniDesignAction(
            source.name, QStringLiteral("person.crop.circle"), MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this, choice] { choose(choice); }, this);
        sources_->addWidget(book);
        // Shown now, not at the layout's next turn, so that the sheet measures it.
        book->show();
    }
    // The books come in after the sheet showed: it grows to hold them, as far as the window lets it.
    if (!sources.empty() && isVisible())
        place();
}

void PhoneContactsChooser::chooseFile()
{
    // The desktop's file chooser (its portal where there is one), as attachments use it.
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a vCard File"), QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("vCard files (*.vcf *.vcard)"), QStringLiteral("All files (*)")});
    // Qt's own dialog reports a choice only through accepted().
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty())
            return;
        AddressBookChoice choice;
        choice.kind = AddressBookChoice::Kind::vcard;
        choice.path = files.constFirst();
        choose(choice);
    });
    KitKeyboardReturn::watch(dialog);
    dialog->open();
}

void PhoneContactsChooser::choose(AddressBookChoice choice)
{
    choice_ = std::move(choice);
    accept();
}

QCoro::Task<std::optional<AddressBookChoice>> PhoneContactsChooser::ask(QWidget* parent)
{
    // Deleted only once the answer is read: a dialog deleted on close would be gone before the
    // awaited signal arrives.
    QPointer<PhoneContactsChooser> chooser(new PhoneContactsChooser(parent));
    chooser->open();
    co_await qCoro(chooser.data(), &QDialog::finished);
    std::optional<AddressBookChoice> choice;
    if (chooser) {
        choice = chooser->choice();
        chooser->deleteLater();
    }
    co_return choice;
}

} // namespace tessary
