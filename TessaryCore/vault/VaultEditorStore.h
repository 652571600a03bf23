#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/vault/VaultClient.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

namespace tessary {

// The vault item editor's state and rules: the draft and where it started, the server form of a
// new item, the save with its refusal and its unknown outcome, and the wipe of sensitive values.
// A save whose outcome is unknown makes the editor `uncertain` for its whole life: it never sends
// that item again. Main thread only.
class VaultEditorStore : public ChangeNotifier {
    Q_OBJECT
public:
    VaultEditorStore(std::optional<NativeVaultItem> existing, NativeVaultTemplate templ, QObject* parent = nullptr);
    ~VaultEditorStore() override { clearSensitiveValues(); }

    const std::optional<NativeVaultItem>& existing() const { return existing_; }
    const NativeVaultItem& draft() const { return draft_; }
    const NativeVaultItem& initial() const { return initial_; }
    NativeVaultTemplate editorTemplate() const { return template_; }
    const QString& additional() const { return additional_; }
    bool busy() const { return busy_; }
    bool uncertain() const { return uncertain_; }
    const std::optional<QString>& error() const { return error_; }
    bool loadingPreset() const { return loadingPreset_; }
    const std::optional<NativeVaultPreset>& presetSpec() const { return presetSpec_; }
    bool cardAccessChecked() const { return cardAccessChecked_; }

    void setDraft(NativeVaultItem draft);
    void setAdditional(QString text);
    // The card-access check's result for the current session.
    void setCardAccess(bool checked, bool capability);

    bool isCardDraft() const { return draft_.template_ == u"card"; }
    bool cardAccessGranted() const { return cardAccessChecked_ && cardCapability_; }
    bool hasChanges() const;
    bool presetSatisfied() const;
    bool removesProtectionWithoutValue() const;
    NativeVaultItem itemToSave(const QDateTime& now = QDateTime::currentDateTime()) const;
    bool saveDisabled(const QDateTime& now = QDateTime::currentDateTime()) const;
    // Why a field keeps the item from being saved, said under it: a card's number, code or expiry
    // typed but not valid, a login's website that is no secure address. Nothing for an empty field.
    std::optional<QString> problem(const NativeVaultField& field,
                                   const QDateTime& now = QDateTime::currentDateTime()) const;
    // "Add login", "Add wi-fi", or the stored item's title.
    QString navigationTitle() const;
    // The preset form's id: the draft's template, "login" for a login, else the editor's template.
    QString presetID() const;
    QString noticeTitle() const;

    // The form of a new item of any template but custom. `current` says whether the session the
    // request was made in still holds.
    QCoro::Task<> loadPreset(std::optional<QString> token, VaultClient& client, std::function<bool()> current);
    // Sends the item once; `current` as above. Emits saved() on a confirmed save.
    QCoro::Task<> save(std::optional<QString> token, VaultClient& client, std::function<bool()> current);
    // Concealed values, usernames and values whose protection the user removed are dropped.
    void clearSensitiveValues();

    // The free field rows of an item without a template, and its contact link.
    bool canAddField() const { return draft_.fields.size() <= 99; }
    // A field with an empty label and an empty (present) value, of type "text".
    void addField();
    // Every field with that id goes.
    void removeField(const QString& fieldID);
    // Changes the first field with that id; nothing when there is none.
    void updateField(const QString& fieldID, const std::function<void(NativeVaultField&)>& change);
    void linkContact(const QString& contactID, const QString& name);
    void unlinkContact();
    // The field is shown unprotected, has no value, and was stored concealed.
    bool removesProtection(const QString& fieldID) const;
    // "<label> options", or "New field options" for an empty label.
    static QString rowTitle(const QString& label);

    // Splits the websites text on every newline, trims the pieces and drops the empty ones.
    static std::vector<QString> websiteLines(QStringView text);

    static QString refused()
    {
        return QStringLiteral("Check the fields and try again. Protected values must be entered again.");
    }
    static QString unconfirmed()
    {
        return QStringLiteral("Check Vault before saving again. Your non-sensitive edits are kept here.");
    }
    static QString formFailed() { return QStringLiteral("Couldn’t load this form. Close and try again."); }
    static QString websiteProblem()
    {
        return QStringLiteral("Enter a secure web address, such as example.com or https://example.com.");
    }

signals:
    void saved(const NativeVaultItem& item);

private:
    QString existingAdditional() const;
    bool existingConcealed(const QString& fieldID) const;

    std::optional<NativeVaultItem> existing_;
    NativeVaultTemplate template_;
    NativeVaultItem draft_;
    NativeVaultItem initial_;
    QString additional_;
    bool busy_ = false;
    bool uncertain_ = false;
    std::optional<QString> error_;
    bool loadingPreset_ = false;
    std::optional<NativeVaultPreset> presetSpec_;
    bool cardAccessChecked_ = false;
    bool cardCapability_ = false;
    bool formFailed_ = false;
};

} // namespace tessary
