#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tessary::standin {

// Where the stand-in tells the developer what happens: a terminal, a pipe or a file. Text a
// client chose is shown with its control characters escaped, so it can neither forge a line of
// its own nor drive the terminal. The console never waits for its reader: a line that cannot be
// written at once is dropped (and counted), so output nobody reads never holds the server up.
class StandInConsole {
public:
    // Writes to `fd` (kept open by its owner) without ever blocking on it.
    explicit StandInConsole(int fd);
    ~StandInConsole();
    StandInConsole(const StandInConsole&) = delete;
    StandInConsole& operator=(const StandInConsole&) = delete;

    // The console's two streams.
    static StandInConsole& out();
    static StandInConsole& err();

    // Control and format characters as \n, \t, \x1b or \u{202e}; a backslash doubled. With
    // `maxCharacters` at 0 or above, what goes past it is left out for "…", never half an escape.
    static QString escaped(QStringView text, qsizetype maxCharacters = -1);

    // One line; a line break is added. False when it was dropped.
    bool writeLine(const QString& line);
    qint64 droppedLines() const { return dropped_; }

private:
    int fd_;
    bool ownsFd_ = false;
    bool socket_ = false;
    bool pollFirst_ = false; // a pipe or terminal that could not be made non-blocking
    qint64 dropped_ = 0;
};

} // namespace tessary::standin
