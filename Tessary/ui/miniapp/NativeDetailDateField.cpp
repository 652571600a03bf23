/*
 * Lets a date held as a string be chosen, changed or removed, using a modal editor sheet. The
 * field reads and writes through its binding and redraws itself after each write it makes.
 * Choosing parses the string into parts, the editor turns those into a calendar date, and Done
 * sends parts back to be formatted as a string. The rules functions hold the editor's decisions
 * without touching a widget, and the editor can also work with birthdays that have no year.
 */
#include "Tessary/ui/miniapp/NativeDetailDateField.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignEditorPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include "TessaryCore/connectors/NativeDetailDate.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessary {

QDate NativeDateEditorRules::startDate(const std::optional<NativeContactBirthday>& birthday,
                                       const std::optional<QDate>& starting)
{
    if (birthday) {
        // A birthday without a year borrows 2000, a leap year, so 29 February still forms a valid
        // date, while 31 April does not. Once a birthday is given, the starting date is ignored,
        // even if the birthday is invalid.
        const QDate day(birthday->year.value_or(2000), birthday->month, birthday->day);
        // A birthday the calendar cannot form starts on the first of January 2000.
        return day.isValid() ? day : QDate(2000, 1, 1);
    }
    return starting && starting->isValid() ? *starting : QDate(2000, 1, 1);
}

// With an optional year and no birthday yet, this is false, so the year starts switched off.
bool NativeDateEditorRules::includeYear(bool yearRequired, const std::optional<NativeContactBirthday>& birthday)
{
    return yearRequired || (birthday && birthday->year);
}

QString NativeDateEditorRules::footer(const QString& title, bool yearRequired)
{
    if (title == u"Birthday")
        return yearRequired ? QStringLiteral("Your date of birth includes the year.")
                            : QStringLiteral("Turn off Include year to save only the month and day.");
    return QStringLiteral("Choose a date, then tap Done.");
}

// Leaving the year out keeps the borrowed 2000 from being saved: 14 May 2000 without its year
// becomes month 5, day 14 and no year.
NativeContactBirthday NativeDateEditorRules::result(QDate date, bool includeYear)
{
    NativeContactBirthday out{date.month(), date.day(), std::nullopt};
    if (includeYear)
        out.year = date.year();
    return out;
}

// The taller sheet has room for the check box, which is shown only when the year is optional.
int NativeDateEditorRules::sheetHeight(bool yearRequired)
{
    return yearRequired ? 240 : 300;
}

NativeDateEditor::NativeDateEditor(QString title, std::optional<NativeContactBirthday> birthday, bool yearRequired,
                                   std::optional<QDate> startingDate,
                                   std::function<void(const NativeContactBirthday&)> onSaved, QWidget* parent)
    : KitSheet(parent, QSize(420, NativeDateEditorRules::sheetHeight(yearRequired))), title_(std::move(title)),
      yearRequired_(yearRequired), includeYear_(NativeDateEditorRules::includeYear(yearRequired, birthday)),
      onSaved_(std::move(onSaved))
{
    // The title argument has been moved from by now, so the body must use the member.
    setWindowTitle(title_);
    setModal(true);
    KitTextButton* done = setConfirm(QStringLiteral("Done"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->addWidget(new MiniDesignLabel(title_, MiniDesignText::font(TextStyle::body), Palette::primaryText()));
    row->addStretch();
    picker_ = new QDateEdit(NativeDateEditorRules::startDate(birthday, startingDate));
    picker_->setCalendarPopup(true);
    picker_->setMinimumDate(QDate(1, 1, 1));
    picker_->setMaximumDate(QDate(9999, 12, 31));
    picker_->setAccessibleName(title_);
    row->addWidget(picker_);
    layout->addLayout(row);
    // With a required year no switch is made and yearSwitch_ is not assigned here; includeYear_
    // then starts out true.
    if (!yearRequired_) {
        yearSwitch_ = new QCheckBox(QStringLiteral("Include year"));
        yearSwitch_->setChecked(includeYear_);
        connect(yearSwitch_, &QCheckBox::toggled, this, [this](bool on) { includeYear_ = on; });
        layout->addWidget(yearSwitch_);
    }
    auto* footer = new MiniDesignLabel(NativeDateEditorRules::footer(title_, yearRequired_),
                                       MiniDesignText::font(TextStyle::footnote), Palette::secondaryText());
    footer->setWordWrap(true);
    layout->addWidget(footer);
    layout->addStretch();

    setContent(new MiniDesignEditorPage(content), Content::fills);
    connect(done, &QAbstractButton::clicked, this, &NativeDateEditor::save);
}

QDate NativeDateEditor::date() const
{
    return picker_->date();
}

void NativeDateEditor::setDate(QDate date)
{
    picker_->setDate(date);
}

void NativeDateEditor::setIncludeYear(bool on)
{
    includeYear_ = on;
    // Setting the box fires toggled, which writes the same value back to includeYear_, so the two
    // stay in step.
    if (yearSwitch_)
        yearSwitch_->setChecked(on);
}

// The callback runs before accept(), so the new value is already delivered when the dialog reports
// that it finished.
void NativeDateEditor::save()
{
    if (onSaved_)
        onSaved_(NativeDateEditorRules::result(picker_->date(), includeYear_));
    accept();
}

NativeDetailDateField::NativeDetailDateField(KitBinding<QString> value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), picking_(this),
      choose_(new KitTextButton(QString(), MiniDesignText::font(TextStyle::body), 44, 0, this)),
      remove_(
          new KitSymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::body, Palette::secondaryText(), 32, this))
{
    setMinimumHeight(44);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(choose_);
    layout->addStretch();
    layout->addWidget(remove_);
    remove_->setAccessibleName(QStringLiteral("Remove date"));
    connect(choose_, &QAbstractButton::clicked, this, &NativeDetailDateField::choose);
    connect(remove_, &QAbstractButton::clicked, this, &NativeDetailDateField::remove);
    refresh();
}

QString NativeDetailDateField::title(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Choose date") : NativeDetailDate::label(value);
}

// Speaks the stored string itself, whereas title() shows the label made from it.
QString NativeDetailDateField::accessibleLabel(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Choose date") : QStringLiteral("Change date, ") + value;
}

void NativeDetailDateField::refresh()
{
    // A binding without a getter reads as empty, which shows the prompt and hides the remove
    // button.
    const QString value = value_.get ? value_.get() : QString();
    choose_->setText(title(value));
    choose_->setAccessibleName(accessibleLabel(value));
    choose_->updateGeometry();
    remove_->setVisible(!value.isEmpty());
}

void NativeDetailDateField::choose()
{
    // A refused change ends here, before another editor is created; the finished handler below
    // resets the flag.
    if (!picking_.set(true))
        return;
    const QString value = value_.get ? value_.get() : QString();
    // The year is required, so results carry one and the sheet is 240 high. If the stored value
    // yields no parts, the editor opens on today's date.
    auto* editor = new NativeDateEditor(
        QStringLiteral("Date"), NativeDetailDate::parts(value), true, QDate::currentDate(),
        [this](const NativeContactBirthday& day) {
            if (value_.set)
                value_.set(NativeDetailDate::string(day));
            refresh();
        },
        this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // QDialog emits finished on both accept and reject, so cancelling also allows the editor to be
    // opened again.
    connect(editor, &QDialog::finished, this, [this] { picking_.set(false); });
    editor_ = editor;
    // open() returns at once instead of waiting, so the chosen date arrives through the callback
    // above.
    editor->open();
}

void NativeDetailDateField::remove()
{
    // An empty string is this field's form of no date, so refresh() goes back to the prompt.
    if (value_.set)
        value_.set(QString());
    refresh();
}

} // namespace tessary
