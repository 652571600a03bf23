#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace tessary::ProgramOptions {

// Adds --help and --version to `parser` and answers them on standard output, before the program
// connects to a display or claims anything: the exit code when one was asked for. Options the
// parser does not know are left to the window system's own parsing.
std::optional<int> answerHelpOrVersion(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& programName, const QString& description);

// "<program> <version>", the line --version prints.
QString versionLine(const QString& programName);

} // namespace tessary::ProgramOptions
