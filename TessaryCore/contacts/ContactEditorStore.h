#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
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
    // A refusal the backend gave its reason for ("There is no room for more contacts.").
    static QString failedWithReason(QString reason)
    {
        if (!reason.endsWith(u'.') && !reason.endsWith(u'!') && !reason.endsWith(u'?') && !reason.endsWith(u'\u2026'))
            reason += u'.';
        return QStringLiteral("Couldn\u2019t save. %1 Your edits are kept here.").arg(reason);
    }

    struct Actions {
        // The session's token now; none when signed out.
        std::function<std::optional<QString>()> currentToken;
        std::function<void(const NativeContact&)> onSaved;
        std::function<void()> dismiss;
    };

    ContactEditorStore(ContactsClient& client, QString token, std::optional<NativeContact> existing, Actions actions,
                       QObject* parent = nullptr);

    const QString& token() const { return token_; }
    const std::optional<NativeContact>& existing() const { return existing_; }
    bool ownerCard() const { return existing_ && existing_->isOwner; }
    QString title() const;
    QString headerTitle() const;
    QString headerInitials() const;
    QString headerName() const;

    // The working copy; edits go through `edit`, which announces the change.
    const NativeContactFields& fields() const { return fields_; }
    void edit(const std::function<void(NativeContactFields&)>& change);
    const QString& month() const { return month_; }
    const QString& day() const { return day_; }
    const QString& year() const { return year_; }
    void setBirthdayTexts(QString month, QString day, QString year);
    // The date editor confirmed a day.
    void setBirthday(const NativeContactBirthday& birthday);
    void removeBirthday() { setBirthdayTexts({}, {}, {}); }
    std::optional<NativeContactBirthday> editedBirthday() const;
    bool hasChanges() const;

    bool busy() const { return busy_; }
    bool saveUnconfirmed() const { return saveUnconfirmed_; }
    bool canSave() const { return !busy_ && !saveUnconfirmed_ && hasChanges(); }
    const std::optional<QString>& error() const { return error_; }
    bool showError() const { return showError_; }
    void setShowError(bool on) { assign(showError_, on); }
    QString errorTitle() const;
    bool showDiscard() const { return showDiscard_; }
    void setShowDiscard(bool on) { assign(showDiscard_, on); }
    bool dismissible() const { return !busy_ && !hasChanges(); }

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
        return list == List::phones ? fields_.phones : fields_.emails;
    }
    bool canAdd(List list) const;
    void add(List list);
    void remove(List list, qsizetype row);
    // The first default row, or -1.
    qsizetype defaultRow(List list) const;
    void setDefault(List list, qsizetype row);
    bool canAddAddress() const { return qsizetype(fields_.addresses.size()) < maxValues; }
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

    ContactsClient& client_;
    const QString token_;
    const std::optional<NativeContact> existing_;
    Actions actions_;
    const NativeContactFields start_;
    NativeContactFields fields_;
    QString startMonth_, startDay_, startYear_;
    QString month_, day_, year_;
    bool busy_ = false;
    bool saveUnconfirmed_ = false;
    std::optional<QString> error_;
    bool showError_ = false;
    bool showDiscard_ = false;
    StoreRead read_{this};
};

} // namespace tessary
