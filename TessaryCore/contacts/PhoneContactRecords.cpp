/*
 * Derives the texts that stand for an address book record: a name to show, a second line and
 * initials. displayName falls back through the record's fields, and initials are cut from its
 * result, so a record without a name still gets some.
 */
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include "TessaryCore/base/TextCount.h"

namespace tessary {

namespace {

QString firstValue(const std::vector<PhoneContactValue>& values)
{
    return values.empty() ? QString() : values.front().value;
}

} // namespace

QString PhoneContactRecord::displayName() const
{
    // Blankness is tested on a trimmed copy, but the candidate is returned untrimmed. A name of
    // two spaces with the company "Acme" gives "Acme".
    for (const QString& candidate : {name, company, firstValue(emails), firstValue(phones)})
        if (!candidate.trimmed().isEmpty())
            return candidate;
    return QStringLiteral("Unnamed contact");
}

QString PhoneContactRecord::initials() const
{
    return contactInitials(displayName());
}

QString PhoneContactRecord::subtitle() const
{
    if (!company.isEmpty())
        return company;
    if (!emails.empty())
        return emails.front().value;
    if (!phones.empty())
        return phones.front().value;
    return {};
}

QString contactInitials(const QString& displayName)
{
    QString out;
    int words = 0;
    qsizetype i = 0;
    while (i < displayName.size() && words < 2) {
        while (i < displayName.size() && displayName[i].isSpace())
            ++i;
        if (i >= displayName.size())
            break;
        // Taking a whole grapheme keeps an accented letter or emoji in one piece. "ana maria
        // lopez" yields "a" and "m", then the word limit ends the loop, giving "AM".
        const QStringView first = firstGrapheme(QStringView(displayName).mid(i));
        out += first;
        ++words;
        while (i < displayName.size() && !displayName[i].isSpace())
            ++i;
    }
    return out.toUpper();
}

} // namespace tessary
