/*
 * Turns search text and display names into the query, initials and section headings of the
 * contacts lists. The functions are static and share no state; ContactsStore groups contacts by
 * sectionLetter and sorts the groups with sectionBefore.
 */
#include "TessaryCore/contacts/ContactText.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

namespace tessary {

QString ContactText::query(QStringView search)
{
    // Trimmed before the cut, so white space in front uses up none of queryCap.
    return leftGraphemes(search.trimmed(), queryCap);
}

QString ContactText::initials(const NativeContact& contact)
{
    return contactInitials(contact.name());
}

QString ContactText::sectionLetter(const NativeContact& contact)
{
    const QString name = contact.name();
    // Canonically composed, so that one letter written two ways heads one section.
    const QString letter = firstGrapheme(name).toString().toUpper().normalized(QString::NormalizationForm_C);
    // Upper-casing can give several scalars ("ß" becomes "SS"), so one letter or mark among them
    // is enough. "7" or an empty name falls through to "#".
    for (const char32_t scalar : letter.toUcs4()) {
        switch (QChar::category(scalar)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: return letter;
        default: break;
        }
    }
    return QStringLiteral("#");
}

bool ContactText::sectionBefore(const QString& a, const QString& b)
{
    // QString's own order goes by UTF-16 units, which would put surrogate pairs ahead of U+E000 to
    // U+FFFF.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString ContactText::capitalized(const QString& text)
{
    QString out = text.toLower();
    bool start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Only white space starts a new word: "mary-ann O'NEIL" becomes "Mary-ann O'neil".
        if (out[i].isSpace()) {
            start = true;
        } else if (start) {
            out[i] = out[i].toUpper();
            start = false;
        }
    }
    return out;
}

} // namespace tessary
