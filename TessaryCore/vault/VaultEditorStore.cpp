/*
 * Holds the draft of a vault item from opening to save and decides when it may be sent. The
 * constructor gives draft_ and initial_ the same starting copy, and loadPreset may then fill in
 * the form of a new item. itemToSave derives what is sent, and both saveDisabled and save judge
 * that derived item, not the draft. Both coroutines can set uncertain_, which nothing sets back
 * and which stops every later save.
 */
#include "TessaryCore/vault/VaultEditorStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/vault/NativeVaultCard.h"

namespace tessary {

namespace {

QString editorJoined(const std::optional<std::vector<QString>>& lines)
{
    // A missing list and an empty one both give an empty text, so the two compare as equal in
    // hasChanges.
    QString text;
    if (!lines)
        return text;
    for (size_t i = 0; i < lines->size(); ++i) {
        if (i)
            text += u'\n';
        text += (*lines)[i];
    }
    return text;
}

bool editorNewline(char16_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

bool editorBlank(const std::optional<QString>& value)
{
    return !value || trimmedWhitespaceAndNewlines(*value).isEmpty();
}

} // namespace

VaultEditorStore::VaultEditorStore(std::optional<NativeVaultItem> existing, NativeVaultTemplate templ, QObject* parent)
    : ChangeNotifier(parent), existing_(std::move(existing)), template_(templ)
{
    NativeVaultItem base;
    if (existing_) {
        base = *existing_;
    } else {
        base.title = QString();
        base.kind = templ.kind();
        base.fields = templ.fields();
        base.template_ = templ.rawValue();
    }
    // This and the clearing below run before initial_ is copied, so what they alter does not count
    // as a change by the user.
    if (base.template_ == u"card")
        base = NativeVaultCard::canonicalized(std::move(base));
    base.clearProtectedValues();
    initial_ = base;
    draft_ = std::move(base);
    // A card item decides the template itself, whatever template the caller passed in.
    if (draft_.template_ == u"card")
        template_ = NativeVaultTemplate::card;
    additional_ = existing_ ? editorJoined(existing_->additional_websites) : QString();
}

void VaultEditorStore::setDraft(NativeVaultItem draft)
{
    assign(draft_, std::move(draft));
}

void VaultEditorStore::setAdditional(QString text)
{
    assign(additional_, std::move(text));
}

void VaultEditorStore::setCardAccess(bool checked, bool capability)
{
    cardAccessChecked_ = checked;
    cardCapability_ = capability;
    emit changed();
}

QString VaultEditorStore::existingAdditional() const
{
    return existing_ ? editorJoined(existing_->additional_websites) : QString();
}

bool VaultEditorStore::existingConcealed(const QString& fieldID) const
{
    // Asks the stored item, not the draft, so the answer stays true after the user switches
    // concealment off. A field added since then is not found and counts as not concealed.
    if (!existing_)
        return false;
    for (const auto& field : existing_->fields)
        if (field.id == fieldID)
            return field.concealed;
    return false;
}

bool VaultEditorStore::hasChanges() const
{
    // The websites text lives outside the draft until itemToSave splits it, so it needs its own
    // comparison.
    return draft_ != initial_ || additional_ != existingAdditional();
}

bool VaultEditorStore::presetSatisfied() const
{
    // Without a loaded form, a new item passes only with the custom template. A new login
    // therefore cannot be saved until loadPreset has found its form, while a stored item needs
    // none.
    if (!presetSpec_)
        return existing_.has_value() || template_ == NativeVaultTemplate::custom;
    for (const auto& wanted : presetSpec_->fields) {
        if (wanted.optional)
            continue;
        const NativeVaultField* match = nullptr;
        for (const auto& field : draft_.fields) {
            if (wanted.role && field.role && *wanted.role == *field.role) {
                match = &field;
                break;
            }
        }
        // The label is tried only when no field has the wanted role, so a field whose label was
        // edited is still found by its role.
        if (!match)
            for (const auto& field : draft_.fields)
                if (field.label == wanted.label) {
                    match = &field;
                    break;
                }
        if (!match || editorBlank(match->value))
            return false;
    }
    return true;
}

bool VaultEditorStore::removesProtectionWithoutValue() const
{
    // A missing value counts here but a present, empty one does not: typing and then erasing the
    // text leaves an empty string, which this test lets through.
    for (const auto& field : draft_.fields)
        if (!field.concealed && !field.value && existingConcealed(field.id))
            return true;
    return false;
}

std::vector<QString> VaultEditorStore::websiteLines(QStringView text)
{
    std::vector<QString> lines;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QStringView piece = trimmedWhitespaceAndNewlines(text.mid(start, end - start));
        if (!piece.isEmpty())
            lines.push_back(piece.toString());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (editorNewline(text[i].unicode())) {
            take(i);
            start = i + 1;
        }
    }
    // The last line has no newline after it and is taken here. For "a.com\r\nb.com" the pieces are
    // "a.com", an empty one between the two newline characters, and "b.com"; the empty one is
    // dropped.
    take(text.size());
    return lines;
}

NativeVaultItem VaultEditorStore::itemToSave(const QDateTime&) const
{
    NativeVaultItem item = draft_;
    // Works on a copy, so the draft keeps what the user typed. A new item takes its title from
    // presetTitle(), a stored one keeps the draft's.
    if (!existing_)
        item.title = draft_.presetTitle();
    if (isCardDraft())
        item = NativeVaultCard::prepared(NativeVaultCard::canonicalized(std::move(item)));
    if (item.kind == u"login") {
        // "example.com" is sent as the https address it means.
        for (NativeVaultField& field : item.fields)
            if (field.role == u"website" && field.value)
                if (const auto meant = NativeVaultItem::meantWebsite(*field.value))
                    field.value = *meant;
        item.additional_websites = websiteLines(additional_);
    } else
        item.additional_websites.reset();
    return item;
}

bool VaultEditorStore::saveDisabled(const QDateTime& now) const
{
    // Tests the whole form, whereas problem() explains single fields. busy_ has no part in this
    // answer; save checks it itself.
    if (loadingPreset_ || !presetSatisfied() || uncertain_)
        return true;
    if (!itemToSave(now).valid(now))
        return true;
    if (!hasChanges() || removesProtectionWithoutValue())
        return true;
    return isCardDraft() && !cardAccessGranted();
}

std::optional<QString> VaultEditorStore::problem(const NativeVaultField& field, const QDateTime& now) const
{
    // For a card draft the card rules answer for every field, and the website rule below is not
    // reached.
    if (isCardDraft())
        return NativeVaultCard::problem(draft_, field, now);
    if (draft_.kind == u"login" && field.role == u"website" && !editorBlank(field.value)
        && !NativeVaultItem::meantWebsite(*field.value))
        return websiteProblem();
    return std::nullopt;
}

QString VaultEditorStore::navigationTitle() const
{
    if (existing_)
        return existing_->title;
    QString label;
    // The draft's own template names the title. The editor's template steps in when the draft has
    // none or holds a name that fromRawValue does not know.
    if (isCardDraft())
        label = NativeVaultTemplate(NativeVaultTemplate::card).label();
    else if (const auto named = draft_.template_ ? NativeVaultTemplate::fromRawValue(*draft_.template_) : std::nullopt)
        label = named->label();
    else
        label = template_.label();
    return QStringLiteral("Add ") + label.toLower();
}

QString VaultEditorStore::presetID() const
{
    if (draft_.template_)
        return *draft_.template_;
    if (draft_.kind == u"login")
        return QStringLiteral("login");
    return template_.rawValue();
}

QString VaultEditorStore::noticeTitle() const
{
    // A form that failed to load saved nothing: it is not an unconfirmed save.
    if (formFailed_)
        return QStringLiteral("Item couldn’t be saved");
    return uncertain_ ? QStringLiteral("Save couldn’t be confirmed") : QStringLiteral("Item couldn’t be saved");
}

void VaultEditorStore::clearSensitiveValues()
{
    bool wiped = false;
    for (auto& field : draft_.fields) {
        if (!field.value)
            continue;
        // The stored item is asked as well, so a password whose concealment was just switched off
        // is still dropped. The field stays in the draft without a value, and a required preset
        // field then keeps presetSatisfied false until it is filled in again.
        if (field.concealed || field.role == u"username" || existingConcealed(field.id)) {
            field.value->fill(QChar(u'\0'));
            field.value.reset();
            wiped = true;
        }
    }
    if (wiped)
        emit changed();
}

void VaultEditorStore::addField()
{
    // With 99 fields one more is allowed, which makes 100; from then on the call does nothing.
    if (!canAddField())
        return;
    draft_.fields.push_back(NativeVaultField::make(QString(), QStringLiteral("text"), false, QString()));
    emit changed();
}

void VaultEditorStore::removeField(const QString& fieldID)
{
    const auto gone = std::erase_if(draft_.fields, [&](const NativeVaultField& f) { return f.id == fieldID; });
    if (gone)
        emit changed();
}

void VaultEditorStore::updateField(const QString& fieldID, const std::function<void(NativeVaultField&)>& change)
{
    for (auto& field : draft_.fields) {
        if (field.id != fieldID)
            continue;
        const NativeVaultField before = field;
        // The callback holds a reference into draft_.fields, so it must not add or remove fields
        // through the store: the vector could move its elements.
        change(field);
        if (field != before)
            emit changed();
        return;
    }
}

void VaultEditorStore::linkContact(const QString& contactID, const QString& name)
{
    draft_.contact_id = contactID;
    draft_.person_name = name;
    emit changed();
}

void VaultEditorStore::unlinkContact()
{
    draft_.contact_id.reset();
    draft_.person_name.reset();
    emit changed();
}

bool VaultEditorStore::removesProtection(const QString& fieldID) const
{
    for (const auto& field : draft_.fields)
        if (field.id == fieldID)
            return !field.concealed && !field.value && existingConcealed(fieldID);
    return false;
}

QString VaultEditorStore::rowTitle(const QString& label)
{
    return label.isEmpty() ? QStringLiteral("New field options") : label + QStringLiteral(" options");
}

QCoro::Task<> VaultEditorStore::loadPreset(std::optional<QString> token, VaultClient& client,
                                           std::function<bool()> current)
{
    // A stored item already has its fields and a custom one has no form, so neither asks the
    // server.
    if (existing_ || template_ == NativeVaultTemplate::custom || !token)
        co_return;
    assign(loadingPreset_, true);
    auto pending = client.vaultTemplates(*token);
    auto presets = co_await guardedAwait(this, std::move(pending));
    // The store may have been destroyed during the wait, so this test must come before any member
    // is touched.
    if (!presets.ownerAlive())
        co_return;
    if (presets.failed()) {
        error_ = formFailed();
        // Setting uncertain_ blocks saving for good, as the form's required fields are unknown;
        // formFailed_ lets noticeTitle tell this case from a save without a clear outcome.
        uncertain_ = true;
        formFailed_ = true;
    } else if (presets && current()) {
        const QString wanted = template_.rawValue();
        for (const auto& preset : *presets) {
            if (preset.id == wanted) {
                presetSpec_ = preset;
                // The form replaces the fields and title as a whole, including edits made while it
                // loaded. If no preset has the wanted id, presetSpec_ stays empty and saving stays
                // disabled.
                draft_.fields = preset.freshFields();
                draft_.title = preset.label;
                break;
            }
        }
    }
    loadingPreset_ = false;
    emit changed();
}

QCoro::Task<> VaultEditorStore::save(std::optional<QString> token, VaultClient& client, std::function<bool()> current)
{
    // Taken once, before the wait, so the item that was checked is the item sent and later edits
    // do not slip into it.
    const NativeVaultItem item = itemToSave();
    if (isCardDraft() && !cardAccessGranted())
        co_return;
    // These checks repeat part of saveDisabled because the call may come without it. After an
    // unknown outcome the item may already be stored, and sending it again could create a second
    // one.
    if (busy_ || uncertain_ || !item.valid() || !token)
        co_return;
    busy_ = true;
    error_.reset();
    emit changed();

    auto pending = client.saveVaultItem(item, *token);
    auto stored = co_await guardedAwait(this, std::move(pending));
    if (!stored.ownerAlive())
        co_return;
    if (stored.failed()) {
        // If the session has changed, the outcome is dropped without a message, but the steps at
        // the end still run.
        if (current()) {
            const auto api = caughtAPIError(stored.failure());
            // A status from 400 to 499 is an answer that refuses the item, so 422 lets the user
            // correct it and try again. A 500 or a lost connection leaves open whether the item
            // was stored, and that makes the editor uncertain.
            const bool refusedByBackend =
                api && api->kind() == APIError::Kind::httpError && api->statusCode() >= 400 && api->statusCode() <= 499;
            if (refusedByBackend) {
                error_ = refused();
            } else {
                uncertain_ = true;
                error_ = unconfirmed();
            }
        }
    } else if (stored && current()) {
        // Directly connected listeners run here, before busy_ falls and the values are wiped. They
        // must not delete the store on the spot, since the lines below still use it.
        emit saved(*stored);
    }
    busy_ = false;
    // Runs after success, refusal and unknown outcome alike, which is why the refusal text asks
    // for protected values again.
    clearSensitiveValues();
    emit changed();
}

} // namespace tessary
