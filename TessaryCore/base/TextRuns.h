#pragma once

#include <QString>
#include <QStringView>

namespace tessary::TextRuns {

// Laying out a word costs far more than its length once it is long: every run of this many
// characters without a space gets a break opportunity, a zero-width space, so it wraps instead.
inline constexpr int maxRun = 80;
inline constexpr QChar breakOpportunity = QChar(0x200B);

// Appends `text` to `out` with its long runs broken; `run` carries the count over from what was
// appended before (0 to start afresh). With `html`, "&", "<", ">" and '"' are written as
// character references, which a break never splits.
void append(QString& out, QStringView text, int& run, bool html, int maxRun = TextRuns::maxRun);

// `text` with its long runs broken.
QString broken(QStringView text, int maxRun = TextRuns::maxRun);

} // namespace tessary::TextRuns
