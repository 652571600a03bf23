#include "TessaryCore/contacts/ContactEditorStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/net/APIError.h"

#include <QDate>

namespace tessary {

using EditorStore = ContactEditorStore;

namespace {

QString number(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QString();
}

QString firstCharacter(const QString& text)
{
    return firstGrapheme(text).toString();
}

} // namespace

EditorStore::ContactEditorStore(ContactsClient& client, QString token, std::optional<NativeContact> existing,
                                Actions actions, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_token(std::move(token)), m_existing(std::move(existing)),
      m_actions(std::move(actions)), m_start(m_existing ? m_existing->fields : NativeContactFields{}), m_fields(m_start)
{
    if (const auto& birthday = m_start.birthday) {
        m_startMonth = QString::number(birthday->month);
        m_startDay = QString::number(birthday->day);
        m_startYear = number(birthday->year);
    }
    m_month = m_startMonth;
    m_day = m_startDay;
    m_year = m_startYear;
}

QString EditorStore::title() const
{
    return m_existing ? QStringLiteral("Edit contact") : QStringLiteral("New contact");
}

QString EditorStore::headerTitle() const
{
    return ownerCard() ? QStringLiteral("Me") : QStringLiteral("Contact details");
}

QString EditorStore::headerInitials() const
{
    return firstCharacter(m_fields.given_name) + firstCharacter(m_fields.family_name);
}

QString EditorStore::headerName() const
{
    QStringList parts;
    for (const QString* part : {&m_fields.given_name, &m_fields.family_name})
        if (!part->isEmpty())
            parts.append(*part);
    return parts.join(u' ');
}

void EditorStore::edit(const std::function<void(NativeContactFields&)>& change)
{
    change(m_fields);
    emit changed();
}

void EditorStore::setBirthdayTexts(QString month, QString day, QString year)
{
    m_month = std::move(month);
    m_day = std::move(day);
    m_year = std::move(year);
    emit changed();
}

void EditorStore::setBirthday(const NativeContactBirthday& birthday)
{
    setBirthdayTexts(QString::number(birthday.month), QString::number(birthday.day), number(birthday.year));
}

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

std::optional<NativeContactBirthday> EditorStore::editedBirthday() const
{
    const auto month = parseNumber(m_month);
    const auto day = parseNumber(m_day);
    if (!month || !day)
        return std::nullopt;
    const auto year = parseNumber(m_year);
    // Only the label reads these before the checks; the checks bound them.
    const auto clamp = [](qint64 value) { return int(std::clamp<qint64>(value, INT_MIN, INT_MAX)); };
    return NativeContactBirthday{clamp(*month), clamp(*day), year ? std::optional<int>(clamp(*year)) : std::nullopt};
}

bool EditorStore::hasChanges() const
{
    return m_fields != m_start || m_month != m_startMonth || m_day != m_startDay || m_year != m_startYear;
}

QString EditorStore::errorTitle() const
{
    return m_saveUnconfirmed ? QStringLiteral("Save couldn\u2019t be confirmed")
                             : QStringLiteral("Contact couldn\u2019t be saved");
}

std::optional<QString> EditorStore::check(NativeContactFields& fields, const QString& month, const QString& day,
                                          const QString& year, bool owner, const std::optional<NativeContact>& existing)
{
    if (fields.custom_fields) {
        for (const NativeContactCustomField& field : *fields.custom_fields) {
            if (field.label.trimmed().isEmpty() || graphemeCount(field.label) > maxLabel
                || graphemeCount(field.value) > maxValue)
                return customFieldRule;
        }
    }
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
        if (!QDate(int(y.value_or(2000)), int(*m), int(*d)).isValid())
            return birthdayDateRule;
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
    if (!name.isEmpty()
        || (existing && (!existing->fields.given_name.isEmpty() || !existing->fields.family_name.isEmpty())))
        fields.name = name;
    return std::nullopt;
}

void EditorStore::fail(const QString& text)
{
    m_error = text;
    m_showError = true;
    emit changed();
}

QCoro::Task<> EditorStore::save()
{
    if (m_busy)
        co_return;
    const auto current = [this] {
        return m_actions.currentToken ? m_actions.currentToken() : std::optional<QString>(m_token);
    };
    if (current() != m_token)
        co_return;
    if (const auto failure = check(m_fields, m_month, m_day, m_year, ownerCard(), m_existing)) {
        fail(*failure);
        co_return;
    }
    m_busy = true;
    m_error.reset();
    emit changed();
    auto guard = GenerationGuard(this, {}).account(current);
    auto request = m_client.saveContact(m_fields, m_existing, m_token);
    auto stored = co_await guardedAwait(guard, std::move(request));
    if (!stored.ownerAlive())
        co_return;
    // The client cancels a save that cannot apply to the contact, sending nothing: a failure to show.
    const bool refused = stored.stale() && guard.isCurrent();
    if (!stored.failed() && !refused) {
        // A save that answers for another account leaves its editor as it was, only not busy.
        if (stored) {
            if (m_actions.onSaved)
                m_actions.onSaved(*stored);
            // Either action may close the editor, and this with it.
            if (!stored.ownerAlive())
                co_return;
            if (m_actions.dismiss)
                m_actions.dismiss();
            if (!stored.ownerAlive())
                co_return;
        }
        m_busy = false;
        emit changed();
        co_return;
    }
    const std::exception_ptr failure = stored.failure();
    const std::optional<APIError> api = caughtAPIError(failure);
    if (api && api->kind() == APIError::Kind::networkError) {
        m_saveUnconfirmed = true;
        m_error = unconfirmedText;
    } else {
        m_error = failedText;
    }
    m_showError = true;
    m_busy = false;
    emit changed();
}

void EditorStore::cancel()
{
    if (m_busy)
        return;
    if (hasChanges()) {
        setShowDiscard(true);
        return;
    }
    if (m_actions.dismiss)
        m_actions.dismiss();
}

void EditorStore::discard()
{
    m_showDiscard = false;
    if (m_actions.dismiss)
        m_actions.dismiss();
}

void EditorStore::sessionChanged()
{
    m_fields = NativeContactFields{};
    emit changed();
    if (m_actions.dismiss)
        m_actions.dismiss();
}

// ---- rows ----

bool EditorStore::canAdd(List list) const
{
    const auto& entries = list == List::phones ? m_fields.phones : m_fields.emails;
    return qsizetype(entries.size()) < maxValues;
}

void EditorStore::add(List list)
{
    if (!canAdd(list))
        return;
    auto& entries = values(list);
    entries.push_back(NativeContactValue{QString(), QString(), entries.empty()});
    emit changed();
}

void EditorStore::remove(List list, qsizetype row)
{
    auto& entries = values(list);
    if (row < 0 || row >= qsizetype(entries.size()))
        return;
    entries.erase(entries.begin() + row);
    emit changed();
}

qsizetype EditorStore::defaultRow(List list) const
{
    const auto& entries = list == List::phones ? m_fields.phones : m_fields.emails;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].is_default.value_or(false))
            return qsizetype(i);
    return -1;
}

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
    address.is_default = m_fields.addresses.empty();
    m_fields.addresses.push_back(address);
    emit changed();
}

void EditorStore::removeAddress(qsizetype row)
{
    if (row < 0 || row >= qsizetype(m_fields.addresses.size()))
        return;
    m_fields.addresses.erase(m_fields.addresses.begin() + row);
    emit changed();
}

qsizetype EditorStore::defaultAddress() const
{
    for (size_t i = 0; i < m_fields.addresses.size(); ++i)
        if (m_fields.addresses[i].is_default)
            return qsizetype(i);
    return -1;
}

void EditorStore::setDefaultAddress(qsizetype row)
{
    for (size_t i = 0; i < m_fields.addresses.size(); ++i)
        m_fields.addresses[i].is_default = qsizetype(i) == row;
    emit changed();
}

bool EditorStore::canAddCustomField() const
{
    return !m_fields.custom_fields || qsizetype(m_fields.custom_fields->size()) < maxCustomFields;
}

void EditorStore::addCustomField()
{
    if (!canAddCustomField())
        return;
    if (!m_fields.custom_fields)
        m_fields.custom_fields.emplace();
    m_fields.custom_fields->push_back(NativeContactCustomField{});
    emit changed();
}

void EditorStore::removeCustomField(qsizetype row)
{
    if (!m_fields.custom_fields || row < 0 || row >= qsizetype(m_fields.custom_fields->size()))
        return;
    m_fields.custom_fields->erase(m_fields.custom_fields->begin() + row);
    emit changed();
}

} // namespace tessary
