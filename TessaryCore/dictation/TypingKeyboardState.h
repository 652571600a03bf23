#pragma once

#include "TessaryCore/dictation/ReferenceTime.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

enum class TypingLayer { letters, numbers, symbols };

// What a key does: type its text, switch layer, or one of the keys without payload.
struct TypingAction {
    enum class Kind { input, layer, shift, deleteKey, space, returnKey, globe };

    Kind kind = Kind::input;
    QString text; // for input
    TypingLayer target = TypingLayer::letters; // for layer

    static TypingAction input(QString text) { return {Kind::input, std::move(text)}; }
    static TypingAction layer(TypingLayer layer) { return {Kind::layer, {}, layer}; }
    static TypingAction shift() { return {Kind::shift}; }
    static TypingAction deleteKey() { return {Kind::deleteKey}; }
    static TypingAction space() { return {Kind::space}; }
    static TypingAction returnKey() { return {Kind::returnKey}; }
    static TypingAction globe() { return {Kind::globe}; }

    // The payload counts only for the kind that carries it.
    bool operator==(const TypingAction& other) const;
};

struct TypingKey {
    QString label;
    TypingAction action;
    double width = 1.0; // relative to a character key

    // Without an action the key types its label.
    TypingKey(QString label, std::optional<TypingAction> action = std::nullopt, double width = 1.0);

    bool operator==(const TypingKey&) const = default;
};

// The on-screen typing keyboard: its layer, shift with one-shot and locked modes (a
// double tap within 0.35 s locks), the casing of typed text and its key rows.
class TypingKeyboardState {
public:
    enum class Shift { off, once, locked };

    static constexpr double doubleTapInterval = 0.35;

    TypingLayer layer() const { return layer_; }
    Shift shift() const { return shift_; }

    void tapShift(ReferenceTime at);
    void select(TypingLayer layer);
    void insertedCharacter();
    // Automatic capitalisation on (true) or off; a locked shift ignores it.
    void capitalize(bool on);
    // The text an input key types: upper case on the letter layer while shifted.
    QString text(const QString& input) const;
    // Whether the next character starts a sentence; false when nothing is known.
    static bool beginsSentence(const std::optional<QString>& before);
    // The four key rows of the current layer.
    std::vector<std::vector<TypingKey>> rows() const;

private:
    TypingLayer layer_ = TypingLayer::letters;
    Shift shift_ = Shift::off;
    std::optional<ReferenceTime> lastShiftTap_;
};

} // namespace tessary
