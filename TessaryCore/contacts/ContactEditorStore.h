#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/net/ContactsClient.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// The contact editor's working copy and rules: what counts as a change, the checks a save runs in
// order, the save itself with the session compared before and after, and the repeatable rows'
// additions, removals and default choice. Main thread only.
class ContactEditorStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr qsizetype maxValues = 20; // phones, e-mails, addresses
    static constexpr qsizetype maxCustomFields = 100;
    static constexpr qsizetype maxLabel = 80;
    static constexpr qsizetype maxValue = 4096;

    static inline const QString customFieldRule = QStringLiteral(
        "Add a label of up to 80 characters and a value of up to 4,096 characters for each custom field.");
    static inline const QString birthdayNumbersRule = QStringLiteral("Enter a valid birthday month and day.");
    static inline const QString birthdayDateRule = QStringLiteral("Enter a valid birthday.");
    static inline const QString birthdayYearRule = QStringLiteral("Include the year for your date of birth.");
    static inline const QString addressRule =
        QStringLiteral("Enter a street address and two-letter country code for each address.");
    static inline const QString unconfirmedText = QStringLiteral(
        "Couldn\u2019t confirm whether this contact was saved. Your edits are kept here. Cancel and check Contacts "
        "before saving again.");
    static inline const QString failedText = QStringLiteral(
        "Couldn\u2019t save. Your edits are kept here. If this contact changed elsewhere, cancel and refresh before "
        "editing again.");

    struct Actions {
        // The session's token now; none when signed out.
        std::function<std::optional<QString>()> currentToken;
        std::function<void(const NativeContact&)> onSaved;
        std::function<void()> dismiss;
    };

    ContactEditorStore(ContactsClient& client, QString token, std::optional<NativeContact> existing, Actions actions,
                       QObject* parent = nullptr);

    const QString& token() const { return m_token; }
    const std::optional<NativeContact>& existing() const { return m_existing; }
    bool ownerCard() const { return m_existing && m_existing->isOwner; }
    QString title() const;
    QString headerTitle() const;
    QString headerInitials() const;
    QString headerName() const;

    // The working copy; edits go through `edit`, which announces the change.
    const NativeContactFields& fields() const { return m_fields; }
    void edit(const std::function<void(NativeContactFields&)>& change);
    const QString& month() const { return m_month; }
    const QString& day() const { return m_day; }
    const QString& year() const { return m_year; }
    void setBirthdayTexts(QString month, QString day, QString year);
    // The date editor confirmed a day.
    void setBirthday(const NativeContactBirthday& birthday);
    void removeBirthday() { setBirthdayTexts({}, {}, {}); }
    std::optional<NativeContactBirthday> editedBirthday() const;
    bool hasChanges() const;

    bool busy() const { return m_busy; }
    bool saveUnconfirmed() const { return m_saveUnconfirmed; }
    bool canSave() const { return !m_busy && !m_saveUnconfirmed && hasChanges(); }
    const std::optional<QString>& error() const { return m_error; }
    bool showError() const { return m_showError; }
    void setShowError(bool on) { assign(m_showError, on); }
    QString errorTitle() const;
    bool showDiscard() const { return m_showDiscard; }
    void setShowDiscard(bool on) { assign(m_showDiscard, on); }
    bool dismissible() const { return !m_busy && !hasChanges(); }

    QCoro::Task<> save();
    // Cancel: asks first when there are changes.
    void cancel();
    void discard();
    // The session changed while the editor is shown.
    void sessionChanged();

    // ---- the repeatable rows ----
    enum class List { phones, emails };
    std::vector<NativeContactValue>& values(List list)
    {
        return list == List::phones ? m_fields.phones : m_fields.emails;
    }
    bool canAdd(List list) const;
    void add(List list);
    void remove(List list, qsizetype row);
    // The first default row, or -1.
    qsizetype defaultRow(List list) const;
    void setDefault(List list, qsizetype row);
    bool canAddAddress() const { return qsizetype(m_fields.addresses.size()) < maxValues; }
    void addAddress();
    void removeAddress(qsizetype row);
    qsizetype defaultAddress() const;
    void setDefaultAddress(qsizetype row);
    bool canAddCustomField() const;
    void addCustomField();
    void removeCustomField(qsizetype row);

    // An optional leading "+" or "-" and decimal digits, within 64 bits; anything else is none.
    static std::optional<qint64> parseNumber(const QString& text);
    // The first failing check of a save, in order, or none; fills the checked birthday and name.
    static std::optional<QString> check(NativeContactFields& fields, const QString& month, const QString& day,
                                        const QString& year, bool owner, const std::optional<NativeContact>& existing);

private:
    void fail(const QString& text);

    ContactsClient& m_client;
    const QString m_token;
    const std::optional<NativeContact> m_existing;
    Actions m_actions;
    const NativeContactFields m_start;
    NativeContactFields m_fields;
    QString m_startMonth, m_startDay, m_startYear;
    QString m_month, m_day, m_year;
    bool m_busy = false;
    bool m_saveUnconfirmed = false;
    std::optional<QString> m_error;
    bool m_showError = false;
    bool m_showDiscard = false;
};

} // namespace tessary
