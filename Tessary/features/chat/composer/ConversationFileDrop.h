#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>
#include <vector>

class QMimeData;

namespace tessary {

// One item of a paste or a drop: a file of the computer, or data of one or more types the
// application must write to a file of its own before it can attach it.
struct ConversationDropItem {
    std::optional<QUrl> fileURL; // the item is this URL (any scheme; only files load)
    QStringList types; // the data's MIME types, in the order offered
    QByteArray data;
    QString suggestedName;

    // Pasting intercepts these; everything else is the text control's.
    bool isImage() const;
    // The drop test: a file URL, an image or a PDF.
    bool passesDropTest() const;

    // The items of one clipboard or drag payload, in order: each URL, else the picture, a PDF and the text.
    static QList<ConversationDropItem> from(const QMimeData& mime);
};

class ConversationFileDropError : public std::exception {
public:
    enum class Kind { unsupportedScheme, unknown, fileSystem };
    ConversationFileDropError(Kind kind, QString detail) : kind_(kind), detail_(std::move(detail)) { }
    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    const char* what() const noexcept override { return "The dropped file could not be read."; }

private:
    Kind kind_;
    QString detail_;
};

// Turns the items of one drop into files the chat can read and attach: files of the computer by
// their own URL, everything else copied into a private folder of the batch.
struct ConversationFileDrop {
    struct Batch {
        QList<QUrl> urls; // one per item, in the items' order
        QString directory; // "quibb-drop-<UUID>" in the temporary folder, mode 0700

        // Deletes the batch's folder and the copies in it; files that came by their own URL stay.
        bool remove() const;
    };

    // MIME types a chat drop target accepts, in order.
    static const QStringList& acceptedTypes();
    // Whether a drag carries anything of those types. Links to other places are not files.
    static bool canHandle(const QMimeData& mime);

    // Loads the items one after another off the main thread. On any failure everything made so
    // far is deleted and ConversationFileDropError is thrown; items after the failing one are untouched.
    static QCoro::Task<Batch> load(QList<ConversationDropItem> items);
    // The same, synchronously.
    static Batch loadNow(const QList<ConversationDropItem>& items);
};

} // namespace tessary
