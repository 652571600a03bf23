/*
 * Turns a vault draft into plain descriptions of its form: which rows appear and where, how one
 * field is entered, and how a row's text moves in and out of the draft. The results depend on the
 * arguments alone; nothing is kept between calls. The layout's lists carry field ids, and read()
 * and write() find the field again in the draft by such an id.
 */
#include "Tessary/ui/miniapp/vault/NativeVaultPresetRules.h"

#include "TessaryCore/base/TextCount.h"

namespace tessary {

namespace {

bool isContext(const NativeVaultField& field)
{
    return field.role == u"website" || field.label == u"Program";
}

} // namespace

NativeVaultPresetLayout NativeVaultPresetLayout::of(const NativeVaultItem& draft, const QString& presetID, bool secure,
                                                    bool editing, bool contextExpanded)
{
    NativeVaultPresetLayout out;
    const bool contextual = secure && (presetID == u"login" || presetID == u"membership");
    bool anyContextEmpty = false;
    QStringList summaryParts;
    if (contextual) {
        // This pass must come first: the next one leaves out of the main rows whatever it
        // collected here.
        for (const NativeVaultField& field : draft.fields) {
            if (!isContext(field))
                continue;
            out.contextFields.append(field.id);
            if (!field.value || field.value->isEmpty())
                anyContextEmpty = true;
            if (field.value) {
                QString shown = *field.value;
                shown.remove(QStringLiteral("https://"));
                if (!shown.isEmpty())
                    summaryParts.append(shown);
            }
        }
    }
    const bool datedDisclosure = presetID == u"membership" || presetID == u"known_traveler";
    for (const NativeVaultField& field : draft.fields) {
        if (out.contextFields.contains(field.id) || field.role == u"card_network" || field.role == u"card_last_four")
            continue;
        const bool inDisclosure = (field.type == u"date" && datedDisclosure) || field.role == u"card_billing_address";
        (inDisclosure ? out.disclosureFields : out.mainFields).append(field.id);
    }
    // Also reached by a secure login whose draft has no context field; it then gets its name on
    // top like any other login.
    if (out.contextFields.isEmpty()) {
        out.nameOnTop = presetID == u"login" || editing;
    } else {
        out.summary = true;
        out.summaryText = summaryParts.join(QStringLiteral(" · "));
        out.summaryButton = contextExpanded ? QStringLiteral("Done") : QStringLiteral("Edit");
        // An empty context field forces the rows open even when collapsed, so the missing value
        // can be typed.
        out.contextRows = contextExpanded || anyContextEmpty;
        out.nameOnTop = out.contextRows;
    }
    const bool newCard = presetID == u"card" && !editing;
    // A new card gets the group even with no field for it, because its name row lives there. An
    // edited card has its name on top instead.
    out.disclosure = !out.disclosureFields.isEmpty() || newCard;
    out.disclosureTitle = presetID == u"card" ? QStringLiteral("More") : QStringLiteral("Expiration date");
    out.nameInDisclosure = newCard;
    return out;
}

NativeVaultFieldInput NativeVaultFieldInput::of(const NativeVaultField& field, bool editing, bool revealed)
{
    NativeVaultFieldInput out;
    // Hiding is tested before the type, so a concealed date gets the date control only once
    // revealed.
    if (field.concealed && !revealed) {
        out.control = Control::secure;
        out.placeholder = editing ? QStringLiteral("Leave unchanged") : QString();
    } else if (field.type == u"date") {
        out.control = Control::date;
    } else {
        out.control = Control::text;
        out.placeholder = field.role == u"card_expiry" ? QStringLiteral("MM/YY") : QString();
    }
    // No capitals and no corrections in any field; the digits and address keyboards where they help.
    out.hints = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    if (field.role == u"card_number" || field.role == u"card_cvv")
        out.hints |= Qt::ImhDigitsOnly;
    else if (field.type == u"website")
        out.hints |= Qt::ImhUrlCharactersOnly;
    if (out.control == Control::secure)
        out.hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    out.revealButton = field.concealed;
    out.revealSymbol = revealed ? QStringLiteral("eye.slash") : QStringLiteral("eye");
    out.revealLabel = (revealed ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + field.label;
    out.accessibleLabel = field.label;
    out.accessibleIdentifier = QStringLiteral("vault-field-") + field.label;
    return out;
}

QString NativeVaultPresetValues::read(const NativeVaultItem& draft, const QString& fieldID)
{
    for (const NativeVaultField& field : draft.fields)
        if (field.id == fieldID)
            return field.value.value_or(QString());
    return {};
}

void NativeVaultPresetValues::write(NativeVaultItem& draft, const QString& fieldID, const QString& text, bool editing)
{
    for (NativeVaultField& field : draft.fields) {
        if (field.id != fieldID)
            continue;
        // Absent and empty differ here: clearing a concealed field of an existing item leaves no
        // value, while in a new item it stores an empty string. read() shows both as empty.
        if (editing && field.concealed && text.isEmpty())
            field.value.reset();
        else
            field.value = leftGraphemes(text, maximumCharacters);
        return;
    }
}

} // namespace tessary
