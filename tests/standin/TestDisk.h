#pragma once

#include <QString>

// SQLite's files on a disk the test controls. install() puts it under every connection opened from then
// on (a connection keeps the files it was opened with); files the test names nothing about are as before.
namespace tessary::test::disk {

void install();
// From now on the database file at `path` cannot grow: a write past the size it has now (none, if it is
// not there yet) fails with SQLITE_FULL, while rewriting its pages still lands, as on a disk whose last
// room is gone. Its journal still grows, so the statements of a transaction run and its COMMIT, which
// writes the new pages, is what finds the disk full.
void stopGrowth(const QString& path);
// From its next opening on, the file at `path` opens read-only, as one the program may not write.
void openReadOnly(const QString& path);
// The file at `path` behaves as before.
void restore(const QString& path);

} // namespace tessary::test::disk
