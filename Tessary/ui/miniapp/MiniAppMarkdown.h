#pragma once

#include <QString>

#include <optional>

namespace tessary::MiniAppMarkdown {

// GitHub-flavoured Markdown with every raw HTML block and inline tag cut out, written back as
// CommonMark; none when the parser gives no document or no text (the caller then shows the
// source as escaped plain text, never as it came).
// With `maxRun` above 0, every run of that many characters without a space in ordinary text (not
// code) gets a zero-width space, so the layout wraps it instead of paying the square of its length.
std::optional<QString> sanitize(const QString& text, int maxRun = 0);

} // namespace tessary::MiniAppMarkdown
