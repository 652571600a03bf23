/*
 * Tracks the layer and shift of the typing keyboard, cases typed text by them and lays out the
 * keys. Taps, automatic capitals and typed characters all move the same shift state, which text()
 * then reads together with the layer. The caller has to ask for the text first and report the
 * insertion with insertedCharacter() afterwards; reported too early, a one-shot shift is gone
 * before it takes effect. beginsSentence() uses no keyboard state, and its answer has to be passed
 * to capitalize() by the caller.
 */
#include "TessaryCore/dictation/TypingKeyboardState.h"

#include "TessaryCore/dictation/UserCharacters.h"

#include <QStringList>

namespace tessary {

namespace {

std::vector<TypingKey> characterKeys(const QStringList& labels)
{
    std::vector<TypingKey> keys;
    keys.reserve(static_cast<size_t>(labels.size()) + 2);
    for (const QString& label : labels)
        keys.emplace_back(label);
    return keys;
}

// Labels are parted by exactly one space; a doubled space would produce a key with an empty label.
QStringList split(const char16_t* labels)
{
    return QString::fromUtf16(labels).split(u' ');
}

// A character row with a wide key in front and delete behind.
std::vector<TypingKey> thirdRow(TypingKey front, const QStringList& labels)
{
    std::vector<TypingKey> keys{std::move(front)};
    for (TypingKey& key : characterKeys(labels))
        keys.push_back(std::move(key));
    keys.emplace_back(QStringLiteral("delete"), TypingAction::deleteKey(), 1.5);
    return keys;
}

// With a first key of 1.3 the widths add up to 1.3 + 1.2 + 5.0 + 2.5 = 10, as wide as a row of ten
// character keys.
std::vector<TypingKey> bottomRow(TypingKey first)
{
    return {std::move(first), TypingKey(QStringLiteral("globe"), TypingAction::globe(), 1.2),
            TypingKey(QStringLiteral("space"), TypingAction::space(), 5.0),
            TypingKey(QStringLiteral("return"), TypingAction::returnKey(), 2.5)};
}

bool isHorizontalWhitespace(QChar c)
{
    // Unicode horizontal white space: the space separators and the tab.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

bool TypingAction::operator==(const TypingAction& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::input)
        return text == other.text;
    if (kind == Kind::layer)
        return target == other.target;
    return true;
}

// The label is copied into the member, not moved, because the default action still needs the
// parameter afterwards.
TypingKey::TypingKey(QString label, std::optional<TypingAction> action, double width)
    : label(label), action(action ? std::move(*action) : TypingAction::input(label)), width(width)
{
}

void TypingKeyboardState::tapShift(ReferenceTime at)
{
    // Unlocking doesn't record the tap, so a quick tap right after it gives a one-shot shift
    // instead of locking again.
    if (shift_ == Shift::locked) {
        shift_ = Shift::off;
        lastShiftTap_.reset();
        return;
    }
    // Taps at 10.00 s and 10.30 s lock; at 10.00 s and 10.40 s the second just switches the
    // one-shot shift off. A gap of exactly the interval doesn't lock.
    if (lastShiftTap_ && at.secondsSince(*lastShiftTap_) < doubleTapInterval) {
        shift_ = Shift::locked;
        lastShiftTap_.reset();
        return;
    }
    // After an automatic capital the first tap turns shift off, yet it is remembered, so a quick
    // second tap still locks.
    shift_ = shift_ == Shift::off ? Shift::once : Shift::off;
    lastShiftTap_ = at;
}

// Shift itself survives a layer change; what ends is a double tap begun on the old layer.
void TypingKeyboardState::select(TypingLayer layer)
{
    layer_ = layer;
    lastShiftTap_.reset();
}

// Uses up a one-shot shift on whichever layer the character came from, while a locked shift stays.
// Typing between two shift taps also keeps them from counting as a double tap.
void TypingKeyboardState::insertedCharacter()
{
    if (shift_ == Shift::once)
        shift_ = Shift::off;
    lastShiftTap_.reset();
}

void TypingKeyboardState::capitalize(bool on)
{
    if (shift_ == Shift::locked)
        return;
    shift_ = on ? Shift::once : Shift::off;
    lastShiftTap_.reset();
}

QString TypingKeyboardState::text(const QString& input) const
{
    if (layer_ == TypingLayer::letters && shift_ != Shift::off)
        return input.toUpper();
    return input;
}

bool TypingKeyboardState::beginsSentence(const std::optional<QString>& before)
{
    if (!before)
        return false;
    const QStringView text = *before;
    if (text.isEmpty() || lastCharacter(text) == u"\n")
        return true;
    // A full stop alone isn't enough: "Hi." continues the word, as in a number or an address,
    // while "Hi. " goes on to the check below.
    if (!isWhitespaceCharacter(lastCharacter(text)))
        return false;
    // Trimmed by scalars, as a character set trims; line breaks stay.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalWhitespace(text[start]))
        ++start;
    // Trimming stops at a line break, so "Hi\n " ends in "\n" and starts a sentence, whereas "Hi,
    // " ends in a comma and doesn't.
    while (end > start && isHorizontalWhitespace(text[end - 1]))
        --end;
    // Nothing but blanks counts as the beginning of the text.
    if (start == end)
        return true;
    const QStringView last = lastCharacter(text.sliced(start, end - start));
    return last == u"." || last == u"!" || last == u"?" || last == u"\n";
}

std::vector<std::vector<TypingKey>> TypingKeyboardState::rows() const
{
    switch (layer_) {
    case TypingLayer::letters:
        return {characterKeys(split(u"q w e r t y u i o p")), characterKeys(split(u"a s d f g h j k l")),
                thirdRow(TypingKey(QStringLiteral("shift"), TypingAction::shift(), 1.5), split(u"z x c v b n m")),
                bottomRow(TypingKey(QStringLiteral("123"), TypingAction::layer(TypingLayer::numbers), 1.3))};
    case TypingLayer::numbers:
        return {characterKeys(split(u"1 2 3 4 5 6 7 8 9 0")), characterKeys(split(u"- / : ; ( ) $ & @ \"")),
                thirdRow(TypingKey(QStringLiteral("#+="), TypingAction::layer(TypingLayer::symbols), 1.5),
                         split(u". , ? ! '")),
                bottomRow(TypingKey(QStringLiteral("ABC"), TypingAction::layer(TypingLayer::letters), 1.3))};
    case TypingLayer::symbols:
        return {characterKeys(split(u"[ ] { } # % ^ * + =")),
                characterKeys(split(u"_ \\ | ~ < > \u20AC \u00A3 \u00A5 `")),
                thirdRow(TypingKey(QStringLiteral("123"), TypingAction::layer(TypingLayer::numbers), 1.5),
                         split(u". , ? ! '")),
                bottomRow(TypingKey(QStringLiteral("ABC"), TypingAction::layer(TypingLayer::letters), 1.3))};
    }
    // Reached only if the layer holds a value outside the enumeration.
    return {};
}

} // namespace tessary
