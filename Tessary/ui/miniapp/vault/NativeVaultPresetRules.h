#pragma once

#include "TessaryCore/vault/VaultRecords.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <Qt>

#include <vector>

namespace tessary {

// Which rows the preset fields show for a draft, in which order, and how each field is entered.
// Pure: the form draws what these rules say.
struct NativeVaultPresetLayout {
    QStringList contextFields; // website and "Program" fields of a request for a login or membership
    QStringList mainFields; // one row each, in draft order
    QStringList disclosureFields; // inside the disclosure group
    bool summary = false; // the summary row of the context fields
    QString summaryText; // their values without "https://", joined by " · "
    QString summaryButton; // "Done" while expanded, "Edit" otherwise
    bool nameOnTop = false; // the name row in the top section
    bool contextRows = false; // the context fields' own rows (under the summary)
    bool disclosure = false;
    QString disclosureTitle; // "More" for a card, "Expiration date" otherwise
    bool nameInDisclosure = false;

    static NativeVaultPresetLayout of(const NativeVaultItem& draft, const QString& presetID, bool secure, bool editing,
                                      bool contextExpanded);
};

// How one field row is entered.
struct NativeVaultFieldInput {
    enum class Control { secure, date, text };
    Control control = Control::text;
    QString placeholder;
    Qt::InputMethodHints hints = Qt::ImhNone;
    bool revealButton = false;
    QString revealSymbol; // "eye" while hidden, "eye.slash" while shown
    QString revealLabel; // "Show Password", "Hide Password"
    QString accessibleLabel;
    QString accessibleIdentifier; // "vault-field-" and the label

    static NativeVaultFieldInput of(const NativeVaultField& field, bool editing, bool revealed);
};

struct NativeVaultPresetValues {
    // A field's text as the row shows it: its value, empty when absent or when the field is gone.
    static QString read(const NativeVaultItem& draft, const QString& fieldID);
    // Writes a row's text into the draft: cut to 4,096 characters, or absent when an existing item's
    // concealed field is emptied ("Leave unchanged"). A field that is gone is not written.
    static void write(NativeVaultItem& draft, const QString& fieldID, const QString& text, bool editing);
    static constexpr qsizetype maximumCharacters = 4096;
};

} // namespace tessary
