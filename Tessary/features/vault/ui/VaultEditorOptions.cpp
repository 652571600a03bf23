/*
 * Builds the column of secondary controls for a vault draft and keeps it in step with the store.
 * refresh() compares a signature of the draft's shape with the one last built: a difference tears
 * the column down and builds it anew, and either way the current values are then copied into the
 * widgets. User input goes the other way, through the store's setters. Which fields are unfolded
 * is kept in open_, outside the widgets, so it outlasts a rebuild.
 */
#include "Tessary/features/vault/ui/VaultEditorOptions.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/vault/NativeVaultInput.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeDetailDate.h"
#include "TessaryCore/vault/VaultEditorStore.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Points into the draft passed in, so the result must not be kept past a change to its fields.
// Null when no field has the id.
const NativeVaultField* optionsField(const NativeVaultItem& draft, const QString& id)
{
    for (const auto& field : draft.fields)
        if (field.id == id)
            return &field;
    return nullptr;
}

// Raises the first letter only: "date" becomes "Date", and an empty string stays empty.
QString typeChoice(const QString& raw)
{
    return raw.left(1).toUpper() + raw.mid(1);
}

QPushButton* optionsButton(const QString& text, const QString& symbol, bool destructive)
{
    auto* button = new QPushButton(text);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setMinimumHeight(44);
    // The sheet only sets the alignment; the ink is the palette's.
    const DynamicColour ink = destructive ? Palette::destructive() : vaultAccentColor();
    setSymbolIcon(button, symbol, ink, 15);
    setPaletteColour(button, QPalette::ButtonText, ink);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

QString toggleText(bool open, const QString& title)
{
    return (open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + title;
}

} // namespace

// built_ starts empty, while a signature has at least four separators, so this first refresh() is
// certain to build the column. The store is held by reference and must outlive the widget.
VaultEditorOptions::VaultEditorOptions(VaultEditorStore& model, std::function<void()> pickContact, QWidget* parent)
    : QWidget(parent), model_(model), pickContact_(std::move(pickContact)), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 16, 0, 0);
    column_->setSpacing(20);
    refresh();
}

// Sums up what decides which widgets exist. A login with no contact, name or template, room for
// more fields and one folded field f1 gives "||login||a|f1"; unfolding f1 makes its part "f1+",
// and a role adds "r". Labels, types and concealment are left out, so typing a label does not
// rebuild the row being typed in.
QString VaultEditorOptions::signature() const
{
    const NativeVaultItem& draft = model_.draft();
    QStringList parts{draft.person_name.value_or(QString()), draft.contact_id ? QStringLiteral("c") : QString(),
                      draft.kind, draft.template_ ? QStringLiteral("t") : QString(),
                      model_.canAddField() ? QStringLiteral("a") : QString()};
    // With a template no field rows are built, so changes to its fields need no rebuild.
    if (!draft.template_) {
        for (const auto& field : draft.fields)
            parts << field.id + (open_.contains(field.id) ? QStringLiteral("+") : QString())
                         + (field.role ? QStringLiteral("r") : QString());
    }
    return parts.join(u'|');
}

void VaultEditorOptions::refresh()
{
    const QString now = signature();
    if (now != built_) {
        // Stored first, so a refresh() reached from within rebuild() finds the signature current
        // and does not start another.
        built_ = now;
        rebuild();
    }
    // Needed after a rebuild too: the chosen type, the check mark and the note's visibility are
    // set only there.
    syncValues();
}

void VaultEditorOptions::toggleRow(const QString& fieldID)
{
    if (open_.contains(fieldID))
        open_.remove(fieldID);
    else
        open_.insert(fieldID);
    refresh();
}

void VaultEditorOptions::rebuild()
{
    // The old widgets do not survive, so focus is remembered as a field id and a position among
    // four parts. With the type box of field f1 focused, focusedID is "f1" and focusedPart is 1.
    QWidget* focused = focusWidget();
    QString focusedID;
    int focusedPart = -1;
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        const QList<QWidget*> parts{it->label, it->type, it->hidden, it->remove};
        for (int i = 0; i < parts.size(); ++i)
            if (focused && parts[i] == focused) {
                focusedID = it.key();
                focusedPart = i;
            }
    }
    const bool websitesFocused = websites_ && focused == websites_;
    emptyLayout(column_);
    rows_.clear();
    // Some of these controls are made again only for certain drafts. Null is how syncValues() and
    // the accessors tell that one is absent.
    link_ = unlink_ = addField_ = nullptr;
    websites_ = nullptr;

    const NativeVaultItem& draft = model_.draft();
    // The caption is written only here, which is why person_name belongs to the signature.
    link_ = optionsButton(draft.person_name.value_or(QStringLiteral("Link a contact")),
                          QStringLiteral("person.crop.circle"), false);
    connect(link_, &QPushButton::clicked, this, [this] {
        if (pickContact_)
            pickContact_();
    });
    column_->addWidget(link_);
    if (draft.contact_id) {
        unlink_ = optionsButton(QStringLiteral("Unlink contact"), QStringLiteral("xmark"), true);
        connect(unlink_, &QPushButton::clicked, this, [this] { model_.unlinkContact(); });
        column_->addWidget(unlink_);
    }
    if (draft.kind == u"login") {
        websites_ = new QPlainTextEdit(model_.additional());
        websites_->setPlaceholderText(QStringLiteral("One HTTPS website per line"));
        websites_->setAccessibleName(QStringLiteral("Additional approved websites"));
        websites_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        websites_->setTabChangesFocus(true);
        websites_->setMinimumHeight(72);
        websites_->setMaximumHeight(140);
        // textChanged also fires when syncValues() sets the text. The comparison keeps that from
        // being written back to the store.
        connect(websites_, &QPlainTextEdit::textChanged, this, [this] {
            if (websites_ && websites_->toPlainText() != model_.additional())
                model_.setAdditional(websites_->toPlainText());
        });
        column_->addWidget(new NativeVaultInput(QStringLiteral("ADDITIONAL APPROVED WEBSITES"), websites_));
        if (websitesFocused)
            websites_->setFocus();
    }
    if (!draft.template_) {
        for (const auto& field : draft.fields)
            column_->addWidget(fieldRow(field.id));
        addField_ = optionsButton(QStringLiteral("Add field"), QStringLiteral("plus"), false);
        connect(addField_, &QPushButton::clicked, this, [this] {
            model_.addField();
            // The new field is expected at the end of the list. open_ changes after the store's
            // call, so a refresh() of its own is needed for the row to appear unfolded.
            if (!model_.draft().fields.empty())
                open_.insert(model_.draft().fields.back().id);
            refresh();
        });
        column_->addWidget(addField_);
    }
    // The row is found by id, so focus follows a field that moved and is dropped for one that was
    // removed. A part is null when the row is folded or the field has no remove button.
    if (!focusedID.isEmpty() && rows_.contains(focusedID)) {
        const Row r = rows_.value(focusedID);
        const QList<QWidget*> parts{r.label, r.type, r.hidden, r.remove};
        if (focusedPart >= 0 && focusedPart < parts.size() && parts[focusedPart])
            parts[focusedPart]->setFocus();
    }
}

// The id must belong to the current draft, as the field is used without a null check. The handlers
// capture the id and not the field pointer, so they act on the field as it is when the user does
// something.
QWidget* VaultEditorOptions::fieldRow(const QString& id)
{
    const NativeVaultField* field = optionsField(model_.draft(), id);
    auto* group = new QWidget;
    auto* column = flatColumn(group, 0);
    Row row;
    const bool open = open_.contains(id);
    const QString title = VaultEditorStore::rowTitle(field->label);
    row.toggle = new KitTextButton(toggleText(open, title), MiniDesignText::font(TextStyle::subheadline), 44);
    row.toggle->setAccessibleName(title);
    connect(row.toggle, &QAbstractButton::clicked, this, [this, id] { toggleRow(id); });
    column->addWidget(row.toggle);
    // content stays null for a folded row, and syncValues() reads that as the sign for the closed
    // arrow.
    if (open) {
        row.content = new QWidget;
        auto* inner = paddedColumn(row.content, {0, 12, 0, 0}, 14);
        row.label = new QLineEdit(field->label);
        row.label->setPlaceholderText(QStringLiteral("Label"));
        row.label->setAccessibleName(QStringLiteral("Label"));
        // textEdited, activated and clicked answer to the user and not to setText(),
        // setCurrentIndex() or setChecked(), so syncValues() can write to these controls without
        // looping back into the store.
        connect(row.label, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            model_.updateField(id, [&](NativeVaultField& f) { f.label = text; });
        });
        inner->addWidget(row.label);
        row.type = new QComboBox;
        row.type->setAccessibleName(QStringLiteral("Type"));
        for (const NativeDetailFieldType t : NativeDetailFieldTypes::allCases) {
            const QString raw = NativeDetailFieldTypes::rawValue(t);
            // The raw value travels as item data: it is what the field stores and what
            // syncValues() searches for. The capitalised text is for display only.
            row.type->addItem(typeChoice(raw), raw);
        }
        connect(row.type, &QComboBox::activated, this, [this, id, combo = row.type](int index) {
            const QString raw = combo->itemData(index).toString();
            model_.updateField(id, [&](NativeVaultField& f) { f.type = raw; });
        });
        inner->addWidget(row.type);
        row.hidden = new QCheckBox(QStringLiteral("Hide by default"));
        row.hidden->setAccessibleName(QStringLiteral("Hide by default"));
        // A field without a role compares unequal to "password", so its box stays enabled.
        row.hidden->setEnabled(field->role != u"password");
        connect(row.hidden, &QCheckBox::clicked, this,
                [this, id](bool on) { model_.updateField(id, [&](NativeVaultField& f) { f.concealed = on; }); });
        inner->addWidget(row.hidden);
        row.note = new QLabel(QStringLiteral("Enter a value before removing its protection."));
        row.note->setTextFormat(Qt::PlainText);
        row.note->setWordWrap(true);
        row.note->setFont(MiniDesignText::font(TextStyle::caption));
        inner->addWidget(row.note);
        // A field with a role cannot be removed here, and its row.remove stays null.
        if (!field->role) {
            row.remove = optionsButton(QStringLiteral("Remove field"), QStringLiteral("trash"), true);
            connect(row.remove, &QPushButton::clicked, this, [this, id] {
                // Dropped first, so no unfolded mark is left behind for the removed id.
                open_.remove(id);
                model_.removeField(id);
            });
            inner->addWidget(row.remove);
        }
        column->addWidget(row.content);
    }
    rows_.insert(id, row);
    return group;
}

// Writes only where widget and draft differ. Setting the same text again would move the cursor of
// someone typing.
void VaultEditorOptions::syncValues()
{
    const NativeVaultItem& draft = model_.draft();
    if (addField_)
        addField_->setEnabled(model_.canAddField());
    if (websites_ && websites_->toPlainText() != model_.additional())
        websites_->setPlainText(model_.additional());
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        const NativeVaultField* field = optionsField(draft, it.key());
        if (!field)
            continue;
        const QString title = VaultEditorStore::rowTitle(field->label);
        it->toggle->setText(toggleText(it->content != nullptr, title));
        it->toggle->setAccessibleName(title);
        if (it->label && it->label->text() != field->label)
            it->label->setText(field->label);
        if (it->type) {
            // findData() gives -1 for a type that is not in the list. The box then shows no
            // choice, and the draft keeps its type.
            const int index = it->type->findData(field->type);
            if (it->type->currentIndex() != index)
                it->type->setCurrentIndex(index);
        }
        if (it->hidden && it->hidden->isChecked() != field->concealed)
            it->hidden->setChecked(field->concealed);
        if (it->note)
            it->note->setVisible(model_.removesProtection(field->id));
    }
}

} // namespace tessary
