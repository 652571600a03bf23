/*
 * Edits one contact in a sheet whose fields write each change straight into the editor store,
 * which alone decides what can be saved, added or dismissed. buildForm() creates the rows from the
 * store's fields, while sync() brings the parts that vary between builds up to date: the bar, the
 * birthday, the notice and the alerts. Row handlers remember positions in the lists, so adding or
 * removing an entry has to be followed by a rebuild, which runs after the click has returned.
 * Typing causes no rebuild, and so keeps focus and cursor. Closing by the user passes through
 * reject(), which may hand the decision to the store; dismiss() goes past that question.
 */
#include "Tessary/features/contacts/ui/NativeContactEditor.h"

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/NativeDetailDateField.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeDetailDate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Editor = ContactEditorStore;

// Listens to textEdited, which fires for the user's typing and not for text set by code, so
// filling a field never counts as an edit. The label serves as placeholder and accessible name
// alike; a caller whose placeholder is just an example has to set the accessible name again.
QLineEdit* lineEdit(const QString& label, const QString& text, QWidget* parent, std::function<void(const QString&)> set)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [set = std::move(set)](const QString& t) { set(t); });
    return edit;
}

// Returns the section's box and points the caller's form at its new row layout. Rows added
// afterwards go into that section until the next call moves the pointer on, so the order of
// section() and addRow() calls decides where a row ends up.
QWidget* section(const QString& title, QWidget* parent, QFormLayout*& form)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 8);
    auto* heading = new QLabel(title, box);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
    column->addWidget(heading);
    form = new QFormLayout;
    column->addLayout(form);
    return box;
}

// The parent is also the connection's context: once the form is destroyed, the action can no
// longer run.
QPushButton* button(const QString& title, QWidget* parent, std::function<void()> action)
{
    auto* b = new QPushButton(title, parent);
    b->setAccessibleName(title);
    // No row of the form is the one Return presses, nor looks like it.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, parent, [action = std::move(action)] { action(); });
    return b;
}

// The wheel over a picker or the notes scrolls the form unless that control has focus: turning the
// wheel to scroll never changes a value by passing over it.
class WheelToForm : public QObject {
public:
    WheelToForm(QScrollArea* scroll, QObject* parent) : QObject(parent), scroll_(scroll) { }

protected:
    // Returning true consumes the event, so the control never sees it; false lets it through as
    // usual. A focused picker therefore still turns its value with the wheel.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && qobject_cast<QPlainTextEdit*>(widget->parentWidget()))
            widget = widget->parentWidget(); // the notes' viewport
        if (event->type() == QEvent::Wheel && widget && !widget->hasFocus() && scroll_) {
            // Sent and not posted: the event belongs to the caller and lives just for this call.
            // The scroll bar handles it as if the wheel had turned over the bar itself.
            QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
            return true;
        }
        return false;
    }

private:
    // Guarded, since the filter and the scroll area have different parents; if the area goes
    // first, the wheel falls back to the control's own behaviour.
    QPointer<QScrollArea> scroll_;
};

} // namespace

NativeContactEditor::NativeContactEditor(ContactEditorStore& store, QWidget* parent)
    : KitSheet(parent, QSize(520, 720)), model_(&store)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(model_->title());
    setAccessibleName(model_->title());
    // The sheet's bar: "Cancel" goes through Cancel's rules (reject), "Save" at the trailing edge.
    cancel_ = wayOut();
    save_ = setConfirm(QStringLiteral("Save"));
    // Saving just starts here. Progress and outcome come back as changes of the store, which
    // sync() shows.
    connect(save_, &QAbstractButton::clicked, this, [this] { model_->save(); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    formHolder_ = new QVBoxLayout(holder);
    scroll->setWidget(holder);
    makeSeeThrough(scroll);
    scroll_ = scroll;
    setContent(scroll, Content::fills);

    // The order matters: buildForm() puts its widget into formHolder_, gives scroll_ to the wheel
    // filter and ends in sync(), which uses save_ and cancel_. All four have to be set by now.
    buildForm();
    connect(model_, &ChangeNotifier::changed, this, &NativeContactEditor::sync);
    sync();
}

// Replaces the whole form with one made from the store's current fields. Focus and cursor are lost
// with the old rows, so it is meant for changes of structure: an entry added or removed, or a
// custom field's type changed. The scroll area and its holder stay.
void NativeContactEditor::buildForm()
{
    // The old form goes away on a later turn of the event loop. The new one is inserted at
    // position 0 and so stands above it until then.
    if (form_)
        form_->deleteLater();
    form_ = new QWidget;
    auto* column = new QVBoxLayout(form_);
    formHolder_->insertWidget(0, form_);
    const NativeContactFields& f = model_->fields();
    QPointer<Editor> m(model_);
    // Rows that add or remove entries rebuild the form once the click has returned.
    const auto rebuildAfter = [this](std::function<void()> change) {
        // Two reasons to wait: the clicked button sits in the form that is about to go, and the
        // positions held by the other rows are stale once the list has changed. With three phones,
        // removing row 1 turns row 2 into row 1, while its handlers still say 2 until the rebuild
        // renumbers them. With the editor as context, the timer does nothing if the sheet is gone.
        return [this, change = std::move(change)] {
            change();
            QTimer::singleShot(0, this, &NativeContactEditor::buildForm);
        };
    };

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new MiniDesignPerson(model_->headerInitials(), 56, std::nullopt, form_));
    auto* names = new QVBoxLayout;
    auto* headerTitle = new QLabel(model_->headerTitle(), form_);
    headerTitle->setFont(MiniDesignText::font(TextStyle::title2, QFont::DemiBold));
    names->addWidget(headerTitle);
    names->addWidget(new QLabel(model_->headerName(), form_));
    header->addLayout(names, 1);
    column->addLayout(header);

    // Reused for all sections; each section() call below redirects it.
    QFormLayout* form = nullptr;
    column->addWidget(section(QStringLiteral("Name"), form_, form));
    // The fields are read once for the initial text. After that the direction is one way, from the
    // line edit into the store through edit(), and sync() does not touch the text.
    form->addRow(QStringLiteral("First name"),
                 lineEdit(QStringLiteral("First name"), f.given_name, form_,
                          [m](const QString& t) { m->edit([&](NativeContactFields& x) { x.given_name = t; }); }));
    form->addRow(QStringLiteral("Last name"),
                 lineEdit(QStringLiteral("Last name"), f.family_name, form_,
                          [m](const QString& t) { m->edit([&](NativeContactFields& x) { x.family_name = t; }); }));
    form->addRow(QStringLiteral("Nickname"),
                 lineEdit(QStringLiteral("Nickname"), f.nickname, form_,
                          [m](const QString& t) { m->edit([&](NativeContactFields& x) { x.nickname = t; }); }));
    form->addRow(QStringLiteral("Company"),
                 lineEdit(QStringLiteral("Company"), f.company, form_,
                          [m](const QString& t) { m->edit([&](NativeContactFields& x) { x.company = t; }); }));

    // Phones and emails share one shape and one set of store calls, so a single loop builds both;
    // the list's enum value tells the store which one is meant.
    for (const auto& [list, kind] : {std::pair{Editor::List::phones, QStringLiteral("Phone")},
                                     std::pair{Editor::List::emails, QStringLiteral("Email")}}) {
        column->addWidget(section(kind, form_, form));
        const auto& entries = list == Editor::List::phones ? f.phones : f.emails;
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
            const Editor::List l = list;
            form->addRow(
                QStringLiteral("Label"),
                lineEdit(QStringLiteral("Label"), entries[size_t(i)].label, form_, [m, l, i](const QString& t) {
                    // The list is looked up at each edit instead of holding a reference to the
                    // entry, as adding an entry may move the others in memory.
                    m->edit([&](NativeContactFields&) { m->values(l)[size_t(i)].label = t; });
                }));
            form->addRow(kind, lineEdit(kind, entries[size_t(i)].value, form_, [m, l, i](const QString& t) {
                             m->edit([&](NativeContactFields&) { m->values(l)[size_t(i)].value = t; });
                         }));
            // The empty label keeps the button in the field column, and the width pass at the end
            // sizes it like the rest.
            form->addRow(new QLabel(form_), button(QStringLiteral("Remove ") + kind.toLower(), form_,
                                                   rebuildAfter([m, l, i] { m->remove(l, i); })));
        }
        if (!entries.empty()) {
            auto* picker = new QComboBox(form_);
            picker->setAccessibleName(QStringLiteral("Default"));
            // This first item shifts everything by one: picker index 0 means no default, index 1
            // is entry 0. A default in row 1 selects index 2, and choosing index 2 sends row 1
            // back; choosing index 0 sends -1.
            picker->addItem(QStringLiteral("No default"), -1);
            for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
                picker->addItem(
                    entries[size_t(i)].label.isEmpty() ? entries[size_t(i)].value : entries[size_t(i)].label, int(i));
            picker->setCurrentIndex(int(model_->defaultRow(list)) + 1);
            const Editor::List l = list;
            // activated fires for a choice by the user and not for setCurrentIndex(), so
            // preselecting the row does not write to the store.
            connect(picker, &QComboBox::activated, this, [m, l](int index) { m->setDefault(l, index - 1); });
            form->addRow(QStringLiteral("Default"), picker);
        }
        auto* add = button(QStringLiteral("Add ") + kind.toLower(), form_, rebuildAfter([m, list] { m->add(list); }));
        // Asked just while building; sync() leaves this button alone. The rebuild after each add
        // or remove is what brings the answer up to date.
        add->setEnabled(model_->canAdd(list));
        form->addRow(new QLabel(form_), add);
    }

    column->addWidget(section(QStringLiteral("Addresses"), form_, form));
    for (qsizetype i = 0; i < qsizetype(f.addresses.size()); ++i) {
        const NativeContactAddress& a = f.addresses[size_t(i)];
        // Used at once within this pass, so capturing the locals by reference is fine here. The
        // inner handler outlives the loop and therefore copies the position and the member
        // pointer.
        const auto field = [&](const QString& label, const QString& placeholder, const QString& value,
                               QString NativeContactAddress::*member) {
            auto* edit = lineEdit(placeholder, value, form_, [m, i, member](const QString& t) {
                m->edit([&](NativeContactFields& x) { x.addresses[size_t(i)].*member = t; });
            });
            // Replaces the name that lineEdit() took from the placeholder; otherwise the country
            // field would be announced as "US" and the second address line as "Optional".
            edit->setAccessibleName(label);
            form->addRow(label, edit);
        };
        field(QStringLiteral("Label"), QStringLiteral("Home, work\u2026"), a.label, &NativeContactAddress::label);
        field(QStringLiteral("Street address"), QStringLiteral("Street address"), a.line1,
              &NativeContactAddress::line1);
        field(QStringLiteral("Apartment, suite, etc."), QStringLiteral("Optional"), a.line2,
              &NativeContactAddress::line2);
        field(QStringLiteral("City"), QStringLiteral("City"), a.city, &NativeContactAddress::city);
        field(QStringLiteral("State / province"), QStringLiteral("State / province"), a.state,
              &NativeContactAddress::state);
        field(QStringLiteral("Postal code"), QStringLiteral("Postal code"), a.postal_code,
              &NativeContactAddress::postal_code);
        field(QStringLiteral("Country code"), QStringLiteral("US"), a.country, &NativeContactAddress::country);
        form->addRow(QString(),
                     button(QStringLiteral("Remove address"), form_, rebuildAfter([m, i] { m->removeAddress(i); })));
    }
    if (!f.addresses.empty()) {
        auto* picker = new QComboBox(form_);
        picker->setAccessibleName(QStringLiteral("Default"));
        picker->addItem(QStringLiteral("No default"), -1);
        for (const NativeContactAddress& a : f.addresses)
            picker->addItem(a.label.isEmpty() ? a.line1 : a.label);
        // Same shift by one as in the phone and email pickers: a default of -1 selects "No
        // default".
        picker->setCurrentIndex(int(model_->defaultAddress()) + 1);
        connect(picker, &QComboBox::activated, this, [m](int index) { m->setDefaultAddress(index - 1); });
        form->addRow(QStringLiteral("Default"), picker);
    }
    auto* addAddress = button(QStringLiteral("Add address"), form_, rebuildAfter([m] { m->addAddress(); }));
    addAddress->setEnabled(model_->canAddAddress());
    form->addRow(new QLabel(form_), addAddress);

    column->addWidget(section(QStringLiteral("Legal name (optional)"), form_, form));
    using Legal = std::optional<QString> NativeContactFields::*;
    // The three optional names differ just in the member they write to. An absent name shows as
    // empty text, and clearing a field stores an empty string, not an absent value; legalName() on
    // the detail page skips both.
    for (const auto& [label, member] :
         {std::pair<QString, Legal>{QStringLiteral("Legal first name"), &NativeContactFields::legal_given_name},
          std::pair<QString, Legal>{QStringLiteral("Legal middle name"), &NativeContactFields::legal_middle_name},
          std::pair<QString, Legal>{QStringLiteral("Legal last name"), &NativeContactFields::legal_family_name}}) {
        const Legal memberPtr = member;
        form->addRow(label,
                     lineEdit(label, (f.*memberPtr).value_or(QString()), form_, [m, memberPtr](const QString& t) {
                         m->edit([&](NativeContactFields& x) { x.*memberPtr = t; });
                     }));
    }
    auto* gender = new QComboBox(form_);
    gender->setAccessibleName(QStringLiteral("Gender (optional)"));
    // Runs parallel to the item texts below: position 2 is "male" here and "Male" there. A new
    // choice has to go into both lists at the same place, with the first position kept for "not
    // added".
    const QStringList genders{QString(), QStringLiteral("female"), QStringLiteral("male"),
                              QStringLiteral("unspecified")};
    for (const char* label : {"Not added", "Female", "Male", "Unspecified"})
        gender->addItem(QString::fromLatin1(label));
    gender->setCurrentIndex(f.gender ? std::max<int>(0, int(genders.indexOf(*f.gender))) : 0);
    // A stored gender that is not in the list has index -1, which the line above lifts to 0. Left
    // there, the picker would claim "Not added", so the selection is cleared instead. The stored
    // value stays as it is until the user picks something.
    if (f.gender && genders.indexOf(*f.gender) <= 0)
        gender->setCurrentIndex(-1);
    connect(gender, &QComboBox::activated, this, [m, genders](int index) {
        m->edit([&](NativeContactFields& x) {
            if (index <= 0)
                x.gender.reset();
            else
                x.gender = genders[index];
        });
    });
    form->addRow(QStringLiteral("Gender (optional)"), gender);

    column->addWidget(section(QStringLiteral("Birthday"), form_, form));
    // The birthday buttons need no rebuild: they are members, and sync() sets the text of this one
    // and shows or hides the other. The text given here is a placeholder until the sync() at the
    // end.
    birthday_ = button(QStringLiteral("Add birthday"), form_, [this] { editBirthday(); });
    birthday_->setMinimumHeight(44);
    form->addRow(new QLabel(form_), birthday_);
    removeBirthday_ = button(QStringLiteral("Remove birthday"), form_, [m] { m->removeBirthday(); });
    form->addRow(new QLabel(form_), removeBirthday_);

    column->addWidget(section(QStringLiteral("Notes"), form_, form));
    auto* notes = new QPlainTextEdit(f.notes, form_);
    notes->setPlaceholderText(QStringLiteral("Add a note"));
    notes->setAccessibleName(QStringLiteral("Add a note"));
    // Between three and eight lines tall, plus 12 for the margins: at a line spacing of 16 that is
    // 60 to 140 pixels. Longer notes scroll within the field.
    notes->setMinimumHeight(QFontMetrics(notes->font()).lineSpacing() * 3 + 12);
    notes->setMaximumHeight(QFontMetrics(notes->font()).lineSpacing() * 8 + 12);
    // Connected after the constructor has set the text, because textChanged, unlike textEdited,
    // also fires for text set by code.
    connect(notes, &QPlainTextEdit::textChanged, this,
            [m, notes] { m->edit([&](NativeContactFields& x) { x.notes = notes->toPlainText(); }); });
    form->addRow(new QLabel(form_), notes);

    column->addWidget(section(QStringLiteral("Other details"), form_, form));
    if (f.custom_fields) {
        for (qsizetype i = 0; i < qsizetype(f.custom_fields->size()); ++i) {
            const NativeContactCustomField& field = (*f.custom_fields)[size_t(i)];
            // Reads and writes go through the row's position, which may have left the list.
            const auto at = [m, i]() -> NativeContactCustomField* {
                auto& list = const_cast<NativeContactFields&>(m->fields()).custom_fields;
                // A handler that fires between a removal and the rebuild may ask for a row that no
                // longer exists: with two fields left, row 2 gives null and the write is dropped.
                // The pointer is good for the current call alone and must not be kept.
                return list && i < qsizetype(list->size()) ? &(*list)[size_t(i)] : nullptr;
            };
            form->addRow(QStringLiteral("Label"),
                         lineEdit(QStringLiteral("Label"), field.label, form_, [m, at](const QString& t) {
                             m->edit([&](NativeContactFields&) {
                                 if (auto* c = at())
                                     c->label = t;
                             });
                         }));
            auto* type = new QComboBox(form_);
            type->setAccessibleName(QStringLiteral("Type"));
            const QStringList types{"text", "email", "phone", "date", "address", "website"};
            for (const QString& t : types)
                type->addItem(t.left(1).toUpper() + t.mid(1), t);
            // A type that is not in the list gives -1 and leaves the picker blank; the field keeps
            // its type until one is chosen.
            type->setCurrentIndex(int(types.indexOf(field.type)));
            connect(type, &QComboBox::activated, this, [this, m, at, types](int index) {
                m->edit([&](NativeContactFields&) {
                    if (auto* c = at())
                        c->type = types[index];
                });
                // The type decides which control edits the value, a date field or a line of text,
                // so the row has to be made again. It waits a turn because the picker is still in
                // the middle of its signal.
                QTimer::singleShot(0, this, &NativeContactEditor::buildForm);
            });
            form->addRow(QStringLiteral("Type"), type);
            QWidget* value = nullptr;
            if (field.type == u"date") {
                // The date field gets a getter and a setter instead of a value. Both go through
                // the row's position, so a vanished row reads as empty text and ignores writes.
                value = new NativeDetailDateField(KitBinding<QString>{[at] {
                                                                          auto* c = at();
                                                                          return c ? c->value : QString();
                                                                      },
                                                                      [m, at](const QString& t) {
                                                                          m->edit([&](NativeContactFields&) {
                                                                              if (auto* c = at())
                                                                                  c->value = t;
                                                                          });
                                                                      }},
                                                  form_);
            } else {
                value = lineEdit(QStringLiteral("Value"), field.value, form_, [m, at](const QString& t) {
                    m->edit([&](NativeContactFields&) {
                        if (auto* c = at())
                            c->value = t;
                    });
                });
            }
            form->addRow(QStringLiteral("Value"), value);
            auto* remove =
                button(QStringLiteral("Remove field"), form_, rebuildAfter([m, i] { m->removeCustomField(i); }));
            remove->setMinimumHeight(44);
            form->addRow(new QLabel(form_), remove);
        }
    }
    auto* addField = button(QStringLiteral("Add custom field"), form_, rebuildAfter([m] { m->addCustomField(); }));
    addField->setEnabled(model_->canAddCustomField());
    form->addRow(new QLabel(form_), addField);

    // Has to come after all the sections, as findChildren() sees just the controls that exist by
    // now. The filter is a child of the form and goes with it, so rebuilds do not pile filters up.
    auto* wheel = new WheelToForm(scroll_, form_);
    for (QWidget* control : form_->findChildren<QComboBox*>())
        control->installEventFilter(wheel);
    for (QPlainTextEdit* control : form_->findChildren<QPlainTextEdit*>()) {
        control->installEventFilter(wheel);
        // Wheel events over the text arrive at the viewport and not at the edit around it, so both
        // are watched.
        control->viewport()->installEventFilter(wheel);
    }

    // Every section's labels take the widest one's width, so that the fields of all sections line up.
    int labelWidth = 0;
    // Two passes are needed: the widest label of all sections has to be known before the first one
    // can be fixed to it. With widths of 80, 130 and 95, every label becomes 130 wide.
    const QList<QFormLayout*> forms = form_->findChildren<QFormLayout*>();
    for (QFormLayout* each : forms)
        for (int row = 0; row < each->rowCount(); ++row)
            if (QLayoutItem* label = each->itemAt(row, QFormLayout::LabelRole); label && label->widget())
                labelWidth = std::max(labelWidth, label->widget()->sizeHint().width());
    for (QFormLayout* each : forms) {
        each->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        each->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int row = 0; row < each->rowCount(); ++row) {
            QLayoutItem* label = each->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = each->itemAt(row, QFormLayout::FieldRole);
            // Rows added without a label widget have nothing to size and are passed over.
            if (!label || !label->widget())
                continue;
            label->widget()->setFixedWidth(labelWidth);
            // As tall as its field, the text in the middle: a label reads on the line of what it names.
            if (auto* text = qobject_cast<QLabel*>(label->widget())) {
                text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                if (field && field->widget())
                    text->setMinimumHeight(field->widget()->sizeHint().height());
            }
        }
    }

    noticeHolder_ = new QWidget(form_);
    auto* noticeLayout = new QVBoxLayout(noticeHolder_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(noticeHolder_);
    column->addStretch(1);
    // The last notice was a child of the old form and goes with it. Forgetting it here lets sync()
    // create one in the new holder without touching the old.
    notice_ = nullptr;
    // A new form starts out enabled, without notice and with the plain birthday text, so the
    // current state is applied before it is shown.
    sync();
}

// Runs after every change of the store and at the end of each build. It derives everything from
// the store, so calling it more often than needed does no harm; rows and their texts are left to
// buildForm().
void NativeContactEditor::sync()
{
    save_->setEnabled(model_->canSave());
    save_->setText(model_->busy() ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    save_->setAccessibleName(model_->busy() ? QStringLiteral("Saving contact") : QStringLiteral("Save"));
    // While a save is running the whole form and "Cancel" are disabled, so the fields cannot drift
    // from what is being saved.
    cancel_->setEnabled(!model_->busy());
    if (form_)
        form_->setEnabled(!model_->busy());
    if (birthday_) {
        const auto birthday = model_->editedBirthday();
        birthday_->setText(birthday ? birthday->label() : QStringLiteral("Add birthday"));
        birthday_->setAccessibleName(birthday_->text());
        removeBirthday_->setVisible(birthday.has_value());
    }
    // The notice is made anew each time instead of being updated, so it disappears as soon as the
    // store has no error left.
    if (noticeHolder_) {
        if (notice_) {
            notice_->deleteLater();
            notice_ = nullptr;
        }
        if (model_->error()) {
            notice_ = new MiniDesignNotice(QStringLiteral("Contact couldn\u2019t be saved"), *model_->error(),
                                           QStringLiteral("info.circle"), noticeHolder_);
            noticeHolder_->layout()->addWidget(notice_);
        }
    }
    // The alerts open on the next turn of the event loop, outside the store's signal. Several
    // changes in a row may queue several calls; the functions check the flag again, so just the
    // first opens an alert.
    if (model_->showError())
        QTimer::singleShot(0, this, &NativeContactEditor::showErrorAlert);
    if (model_->showDiscard())
        QTimer::singleShot(0, this, &NativeContactEditor::showDiscardAlert);
}

void NativeContactEditor::showErrorAlert()
{
    if (!model_->showError())
        return;
    // Lowered before the alert opens, which makes the request good for one alert: of two queued
    // calls, the second finds the flag down and returns. It also keeps a later sync() from asking
    // again while the alert is open.
    model_->setShowError(false);
    auto* alert = new KitAlert(model_->errorTitle(), model_->error().value_or(QStringLiteral("Try again.")), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
    alert->open();
}

// Reached when the store asks for confirmation through its flag, for instance after reject() has
// passed a close on to cancel(). "Keep editing" needs no handler, since the alert just closes and
// the form is still there.
void NativeContactEditor::showDiscardAlert()
{
    if (!model_->showDiscard())
        return;
    model_->setShowDiscard(false);
    auto* alert = new KitAlert(QStringLiteral("Discard unsaved changes?"), QString(), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton* discard = alert->addButton(QStringLiteral("Discard changes"), KitAlert::Role::destructive);
    alert->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
    QPointer<Editor> m(model_);
    connect(alert, &KitAlert::buttonClicked, this, [m, discard](QAbstractButton* clicked) {
        // The alert does not block, so the store may be gone by the time of the answer; the
        // guarded pointer covers that.
        if (clicked == discard && m)
            m->discard();
    });
    alert->open();
}

// Opens the date editor and returns. A chosen date goes to the store, and the button's text
// follows through sync(), so nothing is set on the form directly.
void NativeContactEditor::editBirthday()
{
    QPointer<Editor> m(model_);
    auto* dates = new NativeDateEditor(
        QStringLiteral("Birthday"), model_->editedBirthday(), model_->ownerCard(), std::nullopt,
        [m](const NativeContactBirthday& birthday) {
            if (m)
                m->setBirthday(birthday);
        },
        this);
    dates->setAttribute(Qt::WA_DeleteOnClose);
    dates->open();
}

// Closes without asking the store. The flag is never lowered again, so a further reject() during
// the closing goes straight through instead of raising the question about unsaved changes.
void NativeContactEditor::dismiss()
{
    closing_ = true;
    KitSheet::reject();
}

void NativeContactEditor::reject()
{
    // Escape and the window's close button go through Cancel's rules.
    if (closing_) {
        KitSheet::reject();
        return;
    }
    // With nothing to hold it back the sheet closes at once. Otherwise the store takes over and
    // the sheet stays open for now; if it raises the discard flag, sync() brings up the alert.
    if (model_->dismissible())
        KitSheet::reject();
    else
        model_->cancel();
}

} // namespace tessary
