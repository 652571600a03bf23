/*
 * Supplies the rules behind the assistant's voice, colour and name choices. The voice functions
 * build on capitalizedWords: sharedVoiceID uses it to form the expected call voice id, and
 * voiceName uses it to make a readable name when the list has none. The name check stands apart
 * and works on trimmed text. The functions keep no state beyond two constant lists built on first
 * use.
 */
#include "TessaryCore/account/AssistantVoice.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"

#include <QStringView>

namespace tessary {

namespace AssistantVoiceRules {

const QStringList& knownLiveVoices()
{
    static const QStringList voices{QStringLiteral("cedar"), QStringLiteral("marin"),  QStringLiteral("alloy"),
                                    QStringLiteral("ash"),   QStringLiteral("ballad"), QStringLiteral("coral"),
                                    QStringLiteral("echo"),  QStringLiteral("sage"),   QStringLiteral("shimmer"),
                                    QStringLiteral("verse")};
    return voices;
}

QString capitalizedWords(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inWord = false;
    // Walks whole code points, not UTF-16 units, so letters outside the basic plane are classified
    // and cased correctly.
    for (const char32_t scalar : QStringView(text).toUcs4()) {
        const bool wordPart = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
        // Digits and marks pass unchanged but still count as part of the word: "ash ballad"
        // becomes "Ash Ballad", while "2nd" stays "2nd" because the digit already opened the word.
        const char32_t shown = !wordPart || !QChar::isLetter(scalar) ? scalar
                               : inWord                              ? QChar::toLower(scalar)
                                                                     : QChar::toUpper(scalar);
        out.append(QString::fromUcs4(&shown, 1));
        inWord = wordPart;
    }
    return out;
}

std::optional<QString> sharedVoiceID(const QString& voiceID, const QString& liveVoiceID)
{
    if (!knownLiveVoices().contains(liveVoiceID))
        return std::nullopt;
    // For "cedar" the call voice must be exactly "openai-Cedar"; "openai-cedar" gives no shared
    // voice.
    if (voiceID != QStringLiteral("openai-") + capitalizedWords(liveVoiceID))
        return std::nullopt;
    return liveVoiceID;
}

QString voiceName(const QString& id, const std::vector<AssistantVoice>& list)
{
    for (const AssistantVoice& voice : list)
        if (voice.id == id)
            return voice.name;
    // An unlisted "11labs-rachel" is shown as "Rachel".
    QString bare = id;
    bare.remove(QStringLiteral("openai-"));
    bare.remove(QStringLiteral("11labs-"));
    return capitalizedWords(bare);
}

} // namespace AssistantVoiceRules

namespace AssistantColours {

const QStringList& names()
{
    // Each name except green has its own branch in AssistantPreferences::tint; a name added here
    // without one would be drawn green.
    static const QStringList colours{QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("lavender"),
                                     QStringLiteral("rose"), QStringLiteral("amber")};
    return colours;
}

} // namespace AssistantColours

namespace AssistantNameRule {

bool isValid(QStringView name)
{
    const QStringView trimmed = trimmedWhitespaceAndNewlines(name);
    // The limit counts graphemes, so a letter with combining marks uses up one of the 40 places,
    // not several.
    if (trimmed.isEmpty() || graphemeCount(trimmed) > maximumCharacters)
        return false;
    for (const char32_t scalar : trimmed.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        const bool mark = category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing;
        const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
        const bool allowed = letter || mark || category == QChar::Number_DecimalDigit || scalar == U' '
                             || scalar == U'\'' || scalar == U'-' || scalar == U'.';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace AssistantNameRule

} // namespace tessary
