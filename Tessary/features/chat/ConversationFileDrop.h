#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class QMimeData;

namespace tessary {

// Files and data dropped onto the chat, copied into a staging folder of their own.
struct ConversationFileDrop {
    // One dropped item, of the kinds the chat takes (in this order of preference).
    struct Item {
        enum class Kind { file, image, pdf, plainText, csv };
        Kind kind = Kind::file;
        QString path;     // a local file
        QByteArray data;  // the bytes of data dropped without a file

        bool operator==(const Item&) const = default;
    };

    // The copies and the folder that holds them.
    struct Batch {
        QList<QUrl> urls;
        QString directory;

        // Deletes the folder; a failure is ignored.
        void remove() const;
    };

    struct LoadError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    static constexpr const char* folderPrefix = "quibb-drop-";

    // Whether a drag carries anything the chat takes: local files, an image, a PDF, plain or
    // comma-separated text. Links to other places are not files.
    static bool canHandle(const QMimeData& data);
    // The items of a drop: its local files, else its one piece of data.
    static QList<Item> items(const QMimeData& data);
    // Copies every item into one new private folder; throws LoadError when any item can't be
    // read or copied (and leaves no folder behind).
    static QCoro::Task<Batch> load(QList<Item> items);
    // The same, synchronously (the loader runs this away from the main thread).
    static Batch copy(const QList<Item>& items);
};

} // namespace tessary
