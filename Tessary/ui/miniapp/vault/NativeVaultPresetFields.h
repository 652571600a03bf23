#pragma once

#include "Tessary/ui/kit/KitBinding.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetRules.h"

#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/vault/VaultRecords.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tessary {

class ScenePhaseWatcher;

// The field form of one vault item drafted from a preset (a login, a card, a membership …): labelled
// inputs with hidden entry, reveal and the size cap. The draft is the owner's: the form reads it
// through the binding and writes every change back. The vault request form uses it with `secure`
// on; the vault editor with `secure` off and `editing` for an item that already exists.
class NativeVaultPresetFields : public QWidget {
    Q_OBJECT
public:
    NativeVaultPresetFields(KitBinding<NativeVaultItem> draft, QString presetID, bool secure, bool editing,
                            QWidget* parent = nullptr);

    // Reads the draft again, after its owner changed it.
    void refresh();
    NativeVaultPresetLayout layout() const;
    bool contextExpanded() const { return contextExpanded_; }
    void toggleContext();
    const QSet<QString>& shown() const { return shown_; }
    void toggleShown(const QString& fieldID);
    // Revealed values are hidden again and the keyboard focus leaves the form.
    void hideSecrets();
    // The input of a field row (a QLineEdit or a date field), by the field's id.
    QWidget* input(const QString& fieldID) const { return inputs_.value(fieldID); }
    // What to say under a field's row (why it keeps the item from being saved); nothing by default.
    void setNotes(std::function<std::optional<QString>(const NativeVaultField&)> notes);
    // The note under a field's row as shown; empty when there is none.
    QString note(const QString& fieldID) const;
    QLineEdit* nameInput() const { return name_; }

signals:
    // A value or the title was written to the draft.
    void edited();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void syncNotes();
    QString signature() const;
    QWidget* nameRow();
    QWidget* fieldRow(const NativeVaultField& field);
    const NativeVaultField* field(const QString& id, const NativeVaultItem& draft) const;
    // A field's text as its row shows it now.
    QString shownText(const NativeVaultItem& draft, const QString& fieldID) const;

    KitBinding<NativeVaultItem> draft_;
    QString presetID_;
    bool secure_;
    bool editing_;
    QSet<QString> shown_;
    bool contextExpanded_ = false;
    bool disclosureOpen_ = false;
    QString built_;
    QVBoxLayout* rows_;
    QHash<QString, QWidget*> inputs_;
    QHash<QString, QLabel*> notes_;
    std::function<std::optional<QString>(const NativeVaultField&)> noteOf_;
    QLineEdit* name_ = nullptr;
    ScenePhaseWatcher* phase_;
};

} // namespace tessary
