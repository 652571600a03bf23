#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QString>

#include <optional>

namespace tessary {

// A number typed on the calls keypad, made canonical (E.164) before the assistant is asked to
// call it.
namespace NativePhoneRecipient {

// "+" and 7 to 15 digits, the first not 0; ten digits get "+1", eleven starting with 1 get "+".
// Only digits, "+", spaces, parentheses, full stops and hyphens may be typed; anything else,
// and a number out of form, gives none.
std::optional<QString> normalized(const QString& text);
// The hand-off that carries the canonical number into the chat, attached to the draft.
std::optional<QuibbHandoff> handoff(const QString& text);

} // namespace NativePhoneRecipient

} // namespace tessary
