#include "TessaryCore/dictation/DictationSpacing.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/dictation/UserCharacters.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <array>

namespace tessary {

namespace {

constexpr std::array<char16_t, 12> openingCharacters{u'(',      u'[',      u'{',      u'"',      u'\'',     u'\u201C',
                                                     u'\u2018', u'\u00AB', u'\u300C', u'\u300E', u'\uFF08', u'\u3010'};

constexpr std::array<char16_t, 25> closingCharacters{
    u'.',      u',',      u';',      u':',      u'!',      u'?',      u')',      u']',      u'}',
    u'"',      u'\'',     u'\u201D', u'\u2019', u'\u00BB', u'\u3001', u'\u3002', u'\uFF0C', u'\uFF1B',
    u'\uFF1A', u'\uFF01', u'\uFF1F', u'\uFF09', u'\u300D', u'\u300F', u'\u3011'};

// Closing punctuation after which the next word still takes a space; straight quotes are
// left out because they may as well open what follows.
constexpr std::array<char16_t, 12> endOfPhraseCharacters{u'.', u',', u';', u':',      u'!',      u'?',
                                                         u')', u']', u'}', u'\u201D', u'\u2019', u'\u00BB'};

struct ScalarRange {
    char32_t first;
    char32_t last;
};

constexpr std::array<ScalarRange, 12> unspacedScripts{{
    {0x0E00, 0x0EFF}, // Thai, Lao
    {0x1000, 0x109F}, // Myanmar
    {0x1780, 0x17FF}, // Khmer
    {0x3000, 0x30FF}, // CJK symbols and punctuation, Hiragana, Katakana
    {0x31F0, 0x31FF}, // Katakana phonetic extensions
    {0x3400, 0x4DBF}, // CJK extension A
    {0x4E00, 0x9FFF}, // CJK unified ideographs
    {0xA9E0, 0xA9FF}, // Myanmar extended-B
    {0xAA60, 0xAA7F}, // Myanmar extended-A
    {0xF900, 0xFAFF}, // CJK compatibility ideographs
    {0xFF66, 0xFF9F}, // halfwidth Katakana
    {0x20000, 0x323AF}, // CJK extensions B to H, compatibility supplement
}};

// Whole-character membership: a single UTF-16 unit equal to one of the set.
template <size_t N>
bool isOneOf(QStringView character, const std::array<char16_t, N>& set)
{
    return character.size() == 1 && std::find(set.begin(), set.end(), character.front().unicode()) != set.end();
}

bool isAllWhitespace(QStringView text)
{
    bool all = true;
    forEachGrapheme(text, [&all](QStringView character) {
        all = isWhitespaceCharacter(character);
        return all;
    });
    return all;
}

} // namespace

QString DictationSpacing::insertion(const QString& text, const std::optional<QString>& before,
                                    const std::optional<QString>& after)
{
    if (text.isEmpty() || isAllWhitespace(text))
        return text;
    const bool leading = before && !before->isEmpty() && needsSpace(lastCharacter(*before), firstCharacter(text));
    const bool trailing = after && !after->isEmpty() && needsSpace(lastCharacter(text), firstCharacter(*after));
    QString out;
    out.reserve(text.size() + 2);
    if (leading)
        out += u' ';
    out += text;
    if (trailing)
        out += u' ';
    return out;
}

bool DictationSpacing::needsSpace(QStringView left, QStringView right)
{
    if (isWhitespaceCharacter(left) || isWhitespaceCharacter(right))
        return false;
    if (isOneOf(left, openingCharacters) || isOneOf(right, closingCharacters))
        return false;
    if (usesUnspacedScript(left) || usesUnspacedScript(right))
        return false;
    if (!isLetterOrNumberCharacter(left) && !isOneOf(left, endOfPhraseCharacters))
        return false;
    return isLetterOrNumberCharacter(right);
}

bool DictationSpacing::usesUnspacedScript(QStringView character)
{
    const QList<uint> scalars = character.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint scalar) {
        return std::any_of(unspacedScripts.begin(), unspacedScripts.end(),
                           [scalar](const ScalarRange& r) { return scalar >= r.first && scalar <= r.last; });
    });
}

} // namespace tessary
