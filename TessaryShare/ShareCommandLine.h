#pragma once

#include "TessaryShare/content/ShareContent.h"

#include <QStringList>

#include <chrono>
#include <optional>

namespace tessary {

// tessary-share [FILE | LINK]… [--text TEXT]… [--url LINK]…: what was shared, in the order given. With
// nothing given and standard input not a terminal, standard input is the text.
struct ShareCommandLine {
    static constexpr qint64 largestInput = 1024 * 1024;
    static constexpr std::chrono::milliseconds inputDeadline{30000};

    std::vector<ShareAttachment> attachments;
    bool readsStandardInput = false;
    bool help = false;
    std::optional<QString> error;

    static ShareCommandLine parse(const QStringList& arguments, bool inputIsTerminal);
    static QString usage();
    // Standard input up to its end, at most `largestInput` bytes and `inputDeadline` long; what came by then.
    static QCoro::Task<QString> readStandardInput();
};

} // namespace tessary
