/*
 * Registers the help and version options, parses the arguments once, and turns whichever is set
 * into printed text and exit code 0. Version is tested first, so it wins when both are given.
 */
#include "TessaryCore/base/ProgramOptions.h"

#include "TessaryCore/base/AppBundle.h"

#include <cstdio>

namespace tessary::ProgramOptions {

QString versionLine(const QString& programName)
{
    const AppBundle bundle = AppBundle::main();
    // With no info dictionary the version is empty, so the line ends in the space after the name.
    const QString version = bundle.infoDictionary
                                ? bundle.infoDictionary->value(QStringLiteral("CFBundleShortVersionString")).toString()
                                : QString();
    return programName + u' ' + version;
}

std::optional<int> answerHelpOrVersion(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& programName, const QString& description)
{
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(version);
    // Unknown options (-platform, -style) belong to the window system: parse errors are not ours.
    parser.parse(arguments);
    if (parser.isSet(version)) {
        std::fputs(qPrintable(versionLine(programName) + u'\n'), stdout);
        return 0;
    }
    if (parser.isSet(help)) {
        // helpText() only builds the text; showHelp() would print it and exit the process here,
        // before the caller got its code.
        QString text = parser.helpText();
        // Without an application object the usage line names no executable.
        if (!arguments.isEmpty())
            text.replace(QStringLiteral("<executable_name>"), arguments.first());
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    // Neither was asked for, so there is no exit code.
    return std::nullopt;
}

} // namespace tessary::ProgramOptions
