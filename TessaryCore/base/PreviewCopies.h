#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace tessary {

// Copies of files made for the desktop's viewer. Each run of the application keeps them in a
// private folder of its own under one root, beside a lock the run holds while it lives; screens
// remove their copies as they go, and a run that was killed leaves its folder behind for the next
// start to remove.
class PreviewCopies {
public:
    explicit PreviewCopies(QString root);
    ~PreviewCopies(); // the run's folder goes, and its lock
    PreviewCopies(const PreviewCopies&) = delete;
    PreviewCopies& operator=(const PreviewCopies&) = delete;

    // The application's copies, under the user's runtime folder (the temporary folder without one).
    static PreviewCopies& shared();

    // This run's folder, made (mode 0700) and locked on first use; screens make theirs inside it.
    // Empty when it cannot be made.
    QString runFolder();

    // Where a screen keeps its copies: `name` inside this run's folder (inside the temporary folder
    // when that cannot be made). The screen makes it when it first needs it.
    QString pathFor(const QString& name);

    // Removes the folders of runs that are gone: their lock is free, or missing. Called at start.
    void removeLeftovers() const;

private:
    QString root_;
    QString run_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace tessary
