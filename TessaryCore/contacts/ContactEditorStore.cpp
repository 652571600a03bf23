/*
 * Holds the state of the contact editor: the edited fields, the birthday as three typed texts, and
 * the snapshot of both that tells whether anything changed. Edits change the fields in place and
 * emit changed(). A save runs the checks, which also write the birthday and the full name into the
 * fields, then sends them under the account the editor was opened with. The page's callbacks may
 * destroy the store, so after a wait or a callback the code checks that it still lives, or touches
 * no member again.
 */
#include "TessaryCore/contacts/ContactEditorStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/contacts/ContactChange.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/APIErrorMessage.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessary {

using EditorStore = ContactEditorStore;

namespace {

QString number(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QString();
}

// Takes a whole grapheme, so a letter with a combining mark or an emoji is not cut in half.
QString firstCharacter(const QString& text)
{
    return firstGrapheme(text).toString();
}

// The backend's own reason for refusing a save (the "detail" of a 4xx body), when it gives one. A
// conflict keeps the advice to refresh, and a server's failure says nothing of whether the save held.
std::optional<QString> refusalReason(const APIError& error)
{
    if (error.kind() != APIError::Kind::httpError || error.statusCode() < 400 || error.statusCode() >= 500
        || error.statusCode() == 409)
        return std::nullopt;
    // A body that is not a JSON object, or a "detail" that is not a string, ends up as empty text
    // here and so gives no reason.
    const QJsonValue detail = QJsonDocument::fromJson(error.body().toUtf8()).object().value(u"detail");
    const QString reason = detail.toString().trimmed();
    if (reason.isEmpty())
        return std::nullopt;
    return APIErrorMessage::shortened(reason);
}

} // namespace

// The starting fields are taken from the member existing_, since the parameter has already been
// moved from. The birthday is also kept as texts, because a half-typed one has no valid parts; a
// new contact starts with all three empty.
EditorStore::ContactEditorStore(ContactsClient& client, QString token, std::optional<NativeContact> existing,
                                Actions actions, QObject* parent)
    : ChangeNotifier(parent), client_(client), token_(std::move(token)), existing_(std::move(existing)),
      actions_(std::move(actions)), start_(existing_ ? existing_->fields : NativeContactFields{}), fields_(start_)
{
    // A save is the session's that began it.
    read_.account([this] { return actions_.currentToken ? actions_.currentToken() : std::optional<QString>(token_); });
    if (const auto& birthday = start_.birthday) {
        startMonth_ = QString::number(birthday->month);
        startDay_ = QString::number(birthday->day);
        startYear_ = number(birthday->year);
    }
    month_ = startMonth_;
    day_ = startDay_;
    year_ = startYear_;
}

QString EditorStore::title() const
{
    return existing_ ? QStringLiteral("Edit contact") : QStringLiteral("New contact");
}

QString EditorStore::headerTitle() const
{
    return ownerCard() ? QStringLiteral("Me") : QStringLiteral("Contact details");
}

QString EditorStore::headerInitials() const
{
    return firstCharacter(fields_.given_name) + firstCharacter(fields_.family_name);
}

QString EditorStore::headerName() const
{
    QStringList parts;
    for (const QString* part : {&fields_.given_name, &fields_.family_name})
        if (!part->isEmpty())
            parts.append(*part);
    return parts.join(u' ');
}

// Runs the caller's change directly on the fields and announces it once, however many fields it
// touches.
void EditorStore::edit(const std::function<void(NativeContactFields&)>& change)
{
    change(fields_);
    emit changed();
}

// The three texts are replaced together, so listeners do not see a mix of the old and the new
// date.
void EditorStore::setBirthdayTexts(QString month, QString day, QString year)
{
    month_ = std::move(month);
    day_ = std::move(day);
    year_ = std::move(year);
    emit changed();
}

void EditorStore::setBirthday(const NativeContactBirthday& birthday)
{
    setBirthdayTexts(QString::number(birthday.month), QString::number(birthday.day), number(birthday.year));
}

// Accepts an optional sign followed by ASCII digits and nothing else. "+7" gives 7 and "-5" gives
// -5, while "", "+", " 7" and numbers beyond 64 bits give none. Range checks are left to the
// caller.
std::optional<qint64> EditorStore::parseNumber(const QString& text)
{
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        i = 1;
    if (i >= text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = (text[0] == u'+' ? text.mid(1) : text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The birthday as typed, before the rules of check() apply: "2", "31" and an empty year give {2,
// 31, no year}. A year that is no number is dropped, while a month or day that is no number means
// no birthday at all.
std::optional<NativeContactBirthday> EditorStore::editedBirthday() const
{
    const auto month = parseNumber(month_);
    const auto day = parseNumber(day_);
    if (!month || !day)
        return std::nullopt;
    const auto year = parseNumber(year_);
    // Only the label reads these before the checks; the checks bound them.
    const auto clamp = [](qint64 value) { return int(std::clamp<qint64>(value, INT_MIN, INT_MAX)); };
    return NativeContactBirthday{clamp(*month), clamp(*day), year ? std::optional<int>(clamp(*year)) : std::nullopt};
}

// Compares the birthday as text, so typing "03" over "3" counts as a change.
bool EditorStore::hasChanges() const
{
    return fields_ != start_ || month_ != startMonth_ || day_ != startDay_ || year_ != startYear_;
}

QString EditorStore::errorTitle() const
{
    return saveUnconfirmed_ ? QStringLiteral("Save couldn\u2019t be confirmed")
                            : QStringLiteral("Contact couldn\u2019t be saved");
}

// Returns the first broken rule, or none when the fields may be sent. It also completes `fields`
// along the way, and since the birthday is written before the addresses are checked, it may
// already be updated when an address is refused.
std::optional<QString> EditorStore::check(NativeContactFields& fields, const QString& month, const QString& day,
                                          const QString& year, bool owner, const std::optional<NativeContact>& existing)
{
    // An absent list is fine. The label must not be blank, but its length and the value's are
    // counted in graphemes without trimming.
    if (fields.custom_fields) {
        for (const NativeContactCustomField& field : *fields.custom_fields) {
            if (field.label.trimmed().isEmpty() || graphemeCount(field.label) > maxLabel
                || graphemeCount(field.value) > maxValue)
                return customFieldRule;
        }
    }
    // One filled text is enough to require a month and a day, so a year alone is refused; three
    // empty texts clear the birthday.
    if (!month.isEmpty() || !day.isEmpty() || !year.isEmpty()) {
        const auto m = parseNumber(month);
        const auto d = parseNumber(day);
        if (!m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31)
            return birthdayNumbersRule;
        std::optional<qint64> y;
        if (!year.isEmpty()) {
            y = parseNumber(year);
            if (!y || *y < 1 || *y > 9999)
                return birthdayNumbersRule;
        }
        // Without a year the day is tested in 2000, a leap year, so 29 February is accepted while
        // 30 February is not.
        if (!QDate(int(y.value_or(2000)), int(*m), int(*d)).isValid())
            return birthdayDateRule;
        // The owner's own card needs the year; other contacts may leave it open.
        if (owner && year.isEmpty())
            return birthdayYearRule;
        fields.birthday = NativeContactBirthday{int(*m), int(*d), y ? std::optional<int>(int(*y)) : std::nullopt};
    } else {
        fields.birthday.reset();
    }
    for (const NativeContactAddress& address : fields.addresses)
        if (address.line1.trimmed().isEmpty() || address.country.size() != 2)
            return addressRule;
    QStringList names;
    for (const QString& part : {fields.given_name.trimmed(), fields.family_name.trimmed()})
        if (!part.isEmpty())
            names.append(part);
    const QString name = names.join(u' ');
    // The full name is rebuilt from the trimmed parts. With both parts empty, a contact that had a
    // given or family name before gets an empty name, while one that never had either keeps its
    // stored name.
    if (!name.isEmpty()
        || (existing && (!existing->fields.given_name.isEmpty() || !existing->fields.family_name.isEmpty())))
        fields.name = name;
    return std::nullopt;
}

void EditorStore::fail(const QString& text)
{
    error_ = text;
    showError_ = true;
    emit changed();
}

// Checks, sends and reports one save. A second call while one is running does nothing, and neither
// does a call once the current account is no longer the editor's.
QCoro::Task<> EditorStore::save()
{
    if (busy_ || read_.token() != token_)
        co_return;
    // A broken rule is shown at once; the editor does not become busy and nothing is sent.
    if (const auto failure = check(fields_, month_, day_, year_, ownerCard(), existing_)) {
        fail(*failure);
        co_return;
    }
    busy_ = true;
    error_.reset();
    emit changed();
    // Filled by `apply` when a current answer arrives, so after the wait a value here means the
    // save succeeded.
    std::optional<NativeContact> stored;
    auto apply = [&stored](NativeContact& contact) { stored = std::move(contact); };
    auto failed = [this](const std::exception_ptr& failure) {
        const std::optional<APIError> api = caughtAPIError(failure);
        // After a network error the backend may still have stored the contact, so the outcome is
        // reported as unconfirmed rather than failed; errorTitle() reads this flag.
        if (api && api->kind() == APIError::Kind::networkError) {
            saveUnconfirmed_ = true;
            error_ = unconfirmedText;
        } else if (const auto reason = api ? refusalReason(*api) : std::nullopt) {
            error_ = failedWithReason(*reason);
        } else {
            error_ = failedText;
        }
        showError_ = true;
        return std::optional<QString>();
    };
    // A save that answers for another account leaves its editor as it was, only not busy.
    auto saving = changeContact(this, read_, client_.saveContact(fields_, existing_, token_), std::move(apply),
                                std::move(failed));
    auto done = co_await std::move(saving);
    const auto tellSaved = [&] {
        if (actions_.onSaved)
            actions_.onSaved(*stored);
    };
    // The first test must come before any member is read, as the store may be gone after the wait.
    // On success onSaved runs before dismiss, and if either destroys the store the function ends
    // without touching it again.
    if (!done.ownerAlive() || (stored && !tellChangeApplied(done, tellSaved, actions_.dismiss)))
        co_return;
    // Reached after a failure, after an answer for another account, and after a success whose
    // callbacks left the store alive.
    busy_ = false;
    emit changed();
}

// Ignored while a save runs. With unsaved changes it asks for confirmation first, and discard()
// then does the closing.
void EditorStore::cancel()
{
    if (busy_)
        return;
    if (hasChanges()) {
        setShowDiscard(true);
        return;
    }
    if (actions_.dismiss)
        actions_.dismiss();
}

void EditorStore::discard()
{
    showDiscard_ = false;
    // The callback comes last because it may destroy the store.
    if (actions_.dismiss)
        actions_.dismiss();
}

// The fields are emptied and the change announced before the page is asked to close, so they are
// no longer shown while it does.
void EditorStore::sessionChanged()
{
    fields_ = NativeContactFields{};
    emit changed();
    if (actions_.dismiss)
        actions_.dismiss();
}

// ---- rows ----

bool EditorStore::canAdd(List list) const
{
    const auto& entries = list == List::phones ? fields_.phones : fields_.emails;
    return qsizetype(entries.size()) < maxValues;
}

void EditorStore::add(List list)
{
    if (!canAdd(list))
        return;
    auto& entries = values(list);
    // The first entry becomes the default; entries.empty() is evaluated before the new entry is in
    // the list.
    entries.push_back(NativeContactValue{QString(), QString(), entries.empty()});
    emit changed();
}

// Rows outside the list are ignored. The other rows keep their flags, so after the default is
// removed defaultRow() can give -1.
void EditorStore::remove(List list, qsizetype row)
{
    auto& entries = values(list);
    if (row < 0 || row >= qsizetype(entries.size()))
        return;
    entries.erase(entries.begin() + row);
    emit changed();
}

// The first row marked as default, with an absent mark read as false; -1 when there is none.
qsizetype EditorStore::defaultRow(List list) const
{
    const auto& entries = list == List::phones ? fields_.phones : fields_.emails;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].is_default.value_or(false))
            return qsizetype(i);
    return -1;
}

// Writes the flag of each row, so at most one is left set: row 1 of three gives false, true,
// false. A row outside the list clears them all.
void EditorStore::setDefault(List list, qsizetype row)
{
    auto& entries = values(list);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].is_default = qsizetype(i) == row;
    emit changed();
}

void EditorStore::addAddress()
{
    if (!canAddAddress())
        return;
    NativeContactAddress address;
    // As with phones and emails, the first address becomes the default.
    address.is_default = fields_.addresses.empty();
    fields_.addresses.push_back(address);
    emit changed();
}

void EditorStore::removeAddress(qsizetype row)
{
    if (row < 0 || row >= qsizetype(fields_.addresses.size()))
        return;
    fields_.addresses.erase(fields_.addresses.begin() + row);
    emit changed();
}

qsizetype EditorStore::defaultAddress() const
{
    for (size_t i = 0; i < fields_.addresses.size(); ++i)
        if (fields_.addresses[i].is_default)
            return qsizetype(i);
    return -1;
}

void EditorStore::setDefaultAddress(qsizetype row)
{
    for (size_t i = 0; i < fields_.addresses.size(); ++i)
        fields_.addresses[i].is_default = qsizetype(i) == row;
    emit changed();
}

// An absent list counts as empty, so the first field can be added.
bool EditorStore::canAddCustomField() const
{
    return !fields_.custom_fields || qsizetype(fields_.custom_fields->size()) < maxCustomFields;
}

void EditorStore::addCustomField()
{
    if (!canAddCustomField())
        return;
    // The optional list is created on first use, since there is nothing to append to before that.
    if (!fields_.custom_fields)
        fields_.custom_fields.emplace();
    fields_.custom_fields->push_back(NativeContactCustomField{});
    emit changed();
}

void EditorStore::removeCustomField(qsizetype row)
{
    if (!fields_.custom_fields || row < 0 || row >= qsizetype(fields_.custom_fields->size()))
        return;
    // Removing the last field leaves an empty list, not an absent one.
    fields_.custom_fields->erase(fields_.custom_fields->begin() + row);
    emit changed();
}

} // namespace tessary
