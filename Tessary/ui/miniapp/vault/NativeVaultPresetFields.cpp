/*
 * Shows a vault draft's fields as editable rows and writes each edit straight back to the draft.
 * The draft and a few view flags (context expanded, disclosure open, secrets shown) determine a
 * layout, which is condensed into a signature string. Refreshing compares that string with the one
 * last built: a difference rebuilds the rows, otherwise only changed values are put into the
 * existing inputs. Code that changes a flag must therefore call refresh afterwards. The maps of
 * inputs and notes, keyed by field id, point at the current rows and are refilled by each rebuild.
 */
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/miniapp/NativeDetailDateField.h"
#include "Tessary/ui/miniapp/vault/NativeVaultInput.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/vault/NativeVaultCard.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessary {

NativeVaultPresetFields::NativeVaultPresetFields(KitBinding<NativeVaultItem> draft, QString presetID, bool secure,
                                                 bool editing, QWidget* parent)
    : QWidget(parent), draft_(std::move(draft)), presetID_(std::move(presetID)), secure_(secure), editing_(editing),
      rows_(new QVBoxLayout(this)), phase_(new ScenePhaseWatcher(this))
{
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(12);
    // Leaving the active phase masks revealed values again and takes the focus out of the rows.
    connect(phase_, &ScenePhaseWatcher::phaseChanged, this, [this](ScenePhase phase) {
        if (phase != ScenePhase::active)
            hideSecrets();
    });
    // A signature contains its separators even without rows, so it differs from an empty built_
    // and this first call builds.
    refresh();
}

NativeVaultPresetLayout NativeVaultPresetFields::layout() const
{
    return NativeVaultPresetLayout::of(draft_.get(), presetID_, secure_, editing_, contextExpanded_);
}

void NativeVaultPresetFields::toggleContext()
{
    contextExpanded_ = !contextExpanded_;
    refresh();
}

// The set of shown ids is part of the signature, so a toggle rebuilds the rows, and fieldRow picks
// the new control and reveal symbol.
void NativeVaultPresetFields::toggleShown(const QString& fieldID)
{
    if (shown_.contains(fieldID))
        shown_.remove(fieldID);
    else
        shown_.insert(fieldID);
    refresh();
}

void NativeVaultPresetFields::hideSecrets()
{
    // The focus goes even when nothing is revealed, and before the refresh, since rebuild would
    // otherwise give it back to the new row.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (shown_.isEmpty())
        return;
    shown_.clear();
    refresh();
}

void NativeVaultPresetFields::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimising; this branch handles only
    // hides made by the application, such as a page change.
    if (!event->spontaneous() && !shown_.isEmpty()) {
        shown_.clear();
        refresh();
    }
}

// The result points into the draft passed in, so that draft must outlive it and its field list
// must stay unchanged meanwhile. Callers hold a local copy for this reason. An unknown id gives
// nullptr.
const NativeVaultField* NativeVaultPresetFields::field(const QString& id, const NativeVaultItem& draft) const
{
    for (const NativeVaultField& f : draft.fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Names everything that decides which rows exist and how they are masked, but no field values, so
// typing rebuilds only when it alters the layout. Context field a, main fields b and c, the name
// on top, context rows on and c revealed give "a|b,c|||n|c||||c". A new flag that affects the rows
// must be added here, or changing it will not redraw them.
QString NativeVaultPresetFields::signature() const
{
    const NativeVaultPresetLayout l = layout();
    QStringList shown(shown_.begin(), shown_.end());
    // A set has no fixed order; unsorted, the same ids could give two strings and cause a needless
    // rebuild.
    shown.sort();
    return QStringList{l.contextFields.join(u','),
                       l.mainFields.join(u','),
                       l.disclosureFields.join(u','),
                       l.summary ? l.summaryText + l.summaryButton : QString(),
                       l.nameOnTop ? "n" : "",
                       l.contextRows ? "c" : "",
                       l.disclosure ? l.disclosureTitle : QString(),
                       l.nameInDisclosure ? "d" : "",
                       disclosureOpen_ ? "o" : "",
                       shown.join(u',')}
        .join(u'|');
}

void NativeVaultPresetFields::refresh()
{
    const QString now = signature();
    if (now != built_) {
        built_ = now;
        rebuild();
        syncNotes();
        return;
    }
    // The same rows: only values that changed from outside are put in place.
    const NativeVaultItem draft = draft_.get();
    // Setting text moves the cursor to the end, so equal text is left alone. setText does not emit
    // textEdited, so this does not come back as an edit.
    if (name_ && name_->text() != draft.title)
        name_->setText(draft.title);
    for (auto it = inputs_.begin(); it != inputs_.end(); ++it) {
        if (auto* edit = qobject_cast<QLineEdit*>(it.value())) {
            // What was typed stays as typed; a value put in from outside reads as the row shows it.
            const QString value = NativeVaultPresetValues::read(draft, it.key());
            // Two forms count as up to date: the stored value and its display form. A revealed
            // card number typed without groups matches the first and is not regrouped under the
            // cursor.
            if (edit->text() != value) {
                const QString shown = shownText(draft, it.key());
                if (edit->text() != shown)
                    edit->setText(shown);
            }
        } else if (auto* date = qobject_cast<NativeDetailDateField*>(it.value())) {
            date->refresh();
        }
    }
    syncNotes();
}

void NativeVaultPresetFields::setNotes(std::function<std::optional<QString>(const NativeVaultField&)> notes)
{
    noteOf_ = std::move(notes);
    syncNotes();
}

QString NativeVaultPresetFields::note(const QString& fieldID) const
{
    // isHidden reflects the label's own state, so a note is still reported while the page around
    // it is off screen.
    const QLabel* label = notes_.value(fieldID);
    return label && !label->isHidden() ? label->text() : QString();
}

void NativeVaultPresetFields::syncNotes()
{
    const NativeVaultItem draft = draft_.get();
    for (auto it = notes_.begin(); it != notes_.end(); ++it) {
        const NativeVaultField* f = field(it.key(), draft);
        // A missing field or an unset callback counts as nothing to say and hides the note. The
        // typing handlers do not come here, so notes follow an edit at the next refresh or
        // setNotes.
        const std::optional<QString> said = f && noteOf_ ? noteOf_(*f) : std::nullopt;
        it.value()->setText(said.value_or(QString()));
        it.value()->setAccessibleName(said.value_or(QString()));
        it.value()->setVisible(said.has_value());
    }
}

QString NativeVaultPresetFields::shownText(const NativeVaultItem& draft, const QString& fieldID) const
{
    const QString value = NativeVaultPresetValues::read(draft, fieldID);
    const NativeVaultField* f = field(fieldID, draft);
    // A shown card number reads in its groups, as on the item's page.
    if (f && shown_.contains(fieldID) && f->role == NativeVaultCard::role(NativeVaultCard::number))
        return NativeVaultCard::shownNumber(value);
    return value;
}

QWidget* NativeVaultPresetFields::nameRow()
{
    name_ = new QLineEdit(draft_.get().title);
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setObjectName(QStringLiteral("vault-name"));
    name_->setInputMethodHints(Qt::ImhNoPredictiveText);
    // textEdited fires for the user's changes only. The draft is stored before edited() is
    // emitted, so listeners read the new title.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        NativeVaultItem draft = draft_.get();
        draft.title = text;
        draft_.set(draft);
        emit edited();
    });
    connect(name_, &QLineEdit::returnPressed, name_, [edit = name_] { edit->clearFocus(); });
    return new NativeVaultInput(QStringLiteral("Name"), name_);
}

QWidget* NativeVaultPresetFields::fieldRow(const NativeVaultField& f)
{
    const NativeVaultFieldInput input = NativeVaultFieldInput::of(f, editing_, shown_.contains(f.id));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    // The handlers keep a copy of the id, because f belongs to a draft that is local to rebuild
    // and gone by the time they run.
    const QString id = f.id;
    if (input.control == NativeVaultFieldInput::Control::date) {
        auto* date = new NativeDetailDateField(
            KitBinding<QString>{[this, id] { return NativeVaultPresetValues::read(draft_.get(), id); },
                                [this, id](const QString& value) {
                                    NativeVaultItem draft = draft_.get();
                                    NativeVaultPresetValues::write(draft, id, value, editing_);
                                    draft_.set(draft);
                                    emit edited();
                                }});
        date->setAccessibleName(input.accessibleLabel);
        date->setObjectName(input.accessibleIdentifier);
        row->addWidget(date, 1);
        inputs_.insert(id, date);
    } else {
        auto* edit = new QLineEdit(shownText(draft_.get(), id));
        edit->setPlaceholderText(input.placeholder);
        edit->setEchoMode(input.control == NativeVaultFieldInput::Control::secure ? QLineEdit::Password
                                                                                  : QLineEdit::Normal);
        edit->setInputMethodHints(input.hints);
        edit->setAccessibleName(input.accessibleLabel);
        edit->setObjectName(input.accessibleIdentifier);
        connect(edit, &QLineEdit::textEdited, this, [this, id, edit](const QString& text) {
            NativeVaultItem draft = draft_.get();
            NativeVaultPresetValues::write(draft, id, text, editing_);
            // Stored first, then read back: if the draft kept only "123" of a typed "1234", the
            // input drops to "123" before listeners hear of the edit.
            draft_.set(draft);
            // Over-long input stays cut where the draft cut it.
            const QString stored = NativeVaultPresetValues::read(draft, id);
            if (stored != text && !(stored.isEmpty() && text.isEmpty()))
                edit->setText(stored);
            emit edited();
        });
        connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
        row->addWidget(edit, 1);
        inputs_.insert(id, edit);
    }
    if (input.revealButton) {
        auto* reveal = new KitSymbolButton(input.revealSymbol, TextStyle::body, Palette::secondaryText(), 44);
        reveal->setAccessibleName(input.revealLabel);
        reveal->setObjectName(QStringLiteral("vault-reveal-") + f.label);
        connect(reveal, &QAbstractButton::clicked, this, [this, id] { toggleShown(id); });
        row->addWidget(reveal);
    }
    // The row, and under it what keeps the field from being saved, when anything does.
    auto* holder = new QWidget;
    auto* column = flatColumn(holder, 4);
    column->addWidget(new NativeVaultInput(f.label, content));
    auto* note = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::destructive());
    // Starts hidden and empty; refresh runs syncNotes right after a rebuild to fill it.
    note->hide();
    column->addWidget(note);
    notes_.insert(id, note);
    return holder;
}

void NativeVaultPresetFields::rebuild()
{
    // The focus is noted by field id because the widgets are about to be replaced. The ancestor
    // test covers a date field whose inner editor holds the focus. A focused reveal button is not
    // among the inputs, so its focus is not restored.
    QWidget* focused = focusWidget();
    QString focusedID;
    for (auto it = inputs_.begin(); it != inputs_.end(); ++it)
        if (focused && (it.value() == focused || it.value()->isAncestorOf(focused)))
            focusedID = it.key();
    const bool nameFocused = name_ && focused == name_;

    emptyLayout(rows_);
    // These point at the rows just removed and must be emptied before new rows register
    // themselves.
    inputs_.clear();
    notes_.clear();
    name_ = nullptr;

    const NativeVaultItem draft = draft_.get();
    const NativeVaultPresetLayout l = layout();
    // Ids in the layout that the draft has no field for are skipped.
    const auto rowsOf = [&](const QStringList& ids, QVBoxLayout* into) {
        for (const QString& id : ids)
            if (const NativeVaultField* f = field(id, draft))
                into->addWidget(fieldRow(*f));
    };
    if (l.summary) {
        auto* summary = new QWidget;
        auto* line = new QHBoxLayout(summary);
        line->setContentsMargins(0, 12, 0, 12);
        auto* text =
            new MiniDesignLabel(l.summaryText, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText());
        line->addWidget(text, 1);
        auto* button = new KitTextButton(l.summaryButton, MiniDesignText::font(TextStyle::subheadline), 44);
        connect(button, &QAbstractButton::clicked, this, &NativeVaultPresetFields::toggleContext);
        line->addWidget(button);
        rows_->addWidget(summary);
    }
    if (l.nameOnTop)
        rows_->addWidget(nameRow());
    if (l.contextRows)
        rowsOf(l.contextFields, rows_);
    rowsOf(l.mainFields, rows_);
    if (l.disclosure) {
        auto* toggle =
            new KitTextButton((disclosureOpen_ ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + l.disclosureTitle,
                              MiniDesignText::font(TextStyle::subheadline), 44);
        toggle->setAccessibleName(l.disclosureTitle);
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            disclosureOpen_ = !disclosureOpen_;
            refresh();
        });
        rows_->addWidget(toggle);
        if (disclosureOpen_) {
            rowsOf(l.disclosureFields, rows_);
            if (l.nameInDisclosure)
                rows_->addWidget(nameRow());
        }
    }
    // Runs once all rows exist, since the widest caption sets the column, and on each rebuild,
    // since the captions are new.
    NativeVaultInput::alignCaptions(findChildren<NativeVaultInput*>());
    // A field that has left the layout, say because the disclosure closed, has no input now, and
    // the focus is not moved to another row.
    if (!focusedID.isEmpty() && inputs_.contains(focusedID))
        inputs_.value(focusedID)->setFocus();
    else if (nameFocused && name_)
        name_->setFocus();
}

} // namespace tessary
