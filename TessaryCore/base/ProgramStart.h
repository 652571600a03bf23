#pragma once

#include <QStringList>

namespace tessary::ProgramStart {

// What the application and the dictation helper do first: console lines read as they are written
// (QT_MESSAGE_PATTERN still overrides this), and the program's arguments as text. A program that
// calls it also takes the sanitizers' options for the browser engine (ProgramStart.cpp).
QStringList begin(int argc, char** argv);

} // namespace tessary::ProgramStart
