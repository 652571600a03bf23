/*
 * Checks and converts what comes in as text, from ids and pasted links to dates and A1 ranges, and
 * recognises errors that signal lost access. The functions keep no state, and the checks answer
 * with an optional or a bool instead of throwing, so the caller has to handle a refusal. id and
 * NativeGoogleFileKinds::providerURL both rest on validID, which keeps slashes and dots out of the
 * ids they let through. range and column share one column numbering, with A as 1.
 */
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/net/APIError.h"

#include <QStringList>

#include <algorithm>

namespace tessary {

namespace {

using Input = NativeGoogleFilesInput;

bool asciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool idCharacter(QChar c)
{
    return asciiLetter(c) || asciiDigit(c) || c == u'_' || c == u'-';
}

// One cell of an A1 range: one or two capitals, then 1 to 6 digits not starting with 0.
std::optional<std::pair<qint64, qint64>> cell(QStringView text)
{
    qsizetype letters = 0;
    while (letters < text.size() && text[letters] >= u'A' && text[letters] <= u'Z')
        ++letters;
    const qsizetype digits = text.size() - letters;
    // The digit count is tested before text[letters] is read, so the index is inside the text. The
    // limit of six digits also keeps the row far from overflow.
    if (letters < 1 || letters > 2 || digits < 1 || digits > 6 || text[letters] == u'0')
        return std::nullopt;
    qint64 column = 0;
    // Letters act as digits of a base-26 number without a zero: "AB" is 1 * 26 + 2 = 28.
    for (qsizetype i = 0; i < letters; ++i)
        column = column * 26 + (text[i].unicode() - u'A' + 1);
    qint64 row = 0;
    for (qsizetype i = letters; i < text.size(); ++i) {
        if (!asciiDigit(text[i]))
            return std::nullopt;
        row = row * 10 + (text[i].unicode() - u'0');
    }
    return std::pair{column, row};
}

} // namespace

bool Input::accessLost(const std::exception& error)
{
    const auto* api = dynamic_cast<const APIError*>(&error);
    if (!api || api->kind() != APIError::Kind::httpError)
        return false;
    if (api->statusCode() == 401)
        return true;
    return api->statusCode() == 403 && !api->body().contains(QLatin1StringView("download_not_permitted"));
}

bool Input::accessLost(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        // Rethrowing gives access to the object behind the exception_ptr. A std::exception goes to
        // the overload above, and anything else counts as no loss of access.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return accessLost(e);
    } catch (...) {
        return false;
    }
}

std::optional<QDateTime> Input::date(QStringView text)
{
    return parseInternetDateTime(text);
}

bool Input::validID(QStringView text)
{
    return !text.isEmpty() && text.size() <= 256 && std::all_of(text.begin(), text.end(), idCharacter);
}

bool Input::validPageID(QStringView text)
{
    if (text.isEmpty() || text.size() > 256 || text[0] == u':' || text[0] == u'-')
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return idCharacter(c) || c == u':'; });
}

std::optional<QString> Input::id(QStringView text, NativeGoogleFileKind kind)
{
    const QStringView trimmed = text.trimmed();
    // A bare id is accepted for every kind, drive included; links are parsed only for the other
    // three.
    if (validID(trimmed))
        return trimmed.toString();
    if (!trimmed.startsWith(QLatin1StringView("https:")))
        return std::nullopt;
    const QUrl url(trimmed.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host() != QLatin1StringView(NativeGoogleFileKinds::docsHost))
        return std::nullopt;
    // Encoded form, so "%2F" or "%2E%2E" inside a segment stays in it and fails the id test.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return std::nullopt;
    const char* word = nullptr;
    switch (kind) {
    case NativeGoogleFileKind::docs: word = "document"; break;
    case NativeGoogleFileKind::sheets: word = "spreadsheets"; break;
    case NativeGoogleFileKind::slides: word = "presentation"; break;
    case NativeGoogleFileKind::drive: return std::nullopt;
    }
    if (segments[0] != QLatin1StringView(word))
        return std::nullopt;
    // This is the index of the "d" segment, with the id right after it. "/spreadsheets/d/abc/edit"
    // has it at 1; "/spreadsheets/u/0/d/abc" has it at 3, so the id is segment 4.
    qsizetype at = 1;
    if (kind == NativeGoogleFileKind::sheets && segments.size() > 3 && segments[1] == u"u") {
        // An account number: an optional sign and digits.
        const QStringView account = segments[2];
        const QStringView digits = account.sliced(account.startsWith(u'+') || account.startsWith(u'-') ? 1 : 0);
        if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), asciiDigit))
            at = 3;
    }
    if (segments.size() <= at + 1 || segments[at] != u"d" || !validID(segments[at + 1]))
        return std::nullopt;
    return segments[at + 1];
}

std::optional<QUrl> Input::secureURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!isSafeLink(url))
        return std::nullopt;
    return url;
}

QString Input::column(qint64 number)
{
    if (number <= 1)
        return QStringLiteral("A");
    QString letters;
    // Subtracting 1 before dividing makes up for the missing zero digit. For 28, 27 % 26 = 1 gives
    // B and n becomes 1, which gives A: "AB". For 26 the remainder is 25, giving Z, and n becomes
    // 0.
    for (qint64 n = number; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + int((n - 1) % 26)));
    return letters;
}

std::optional<Input::Bounds> Input::range(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    // Splitting at the first colon leaves any second one in the last part, where cell refuses it.
    const auto first = cell(text.first(colon));
    const auto last = cell(text.sliced(colon + 1));
    if (!first || !last)
        return std::nullopt;
    const Bounds bounds{first->first, last->first, first->second, last->second};
    // Both ends are included, so a difference of 25 is 26 columns and 199 is 200 rows: A1:Z200
    // passes, A1:AA1 and A1:A201 do not. Reversed ends such as D9:B2 are refused, not swapped.
    if (bounds.lastColumn < bounds.column || bounds.lastColumn - bounds.column > 25 || bounds.lastRow < bounds.row
        || bounds.lastRow - bounds.row >= 200)
        return std::nullopt;
    return bounds;
}

QString Input::quotedRange(QStringView tab, QStringView cells)
{
    QString name = tab.toString();
    // Doubling comes before the outer quotes are added, or those would be doubled too: Bob's
    // becomes 'Bob''s'.
    name.replace(u'\'', QStringLiteral("''"));
    QString quoted = u'\'' + name + QStringLiteral("'!");
    quoted += cells;
    return quoted;
}

} // namespace tessary
