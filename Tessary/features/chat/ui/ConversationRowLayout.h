#pragma once

#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "Tessary/features/chat/ui/ConversationTextLayoutCache.h"
#include "Tessary/ui/kit/NativeChatLinkPreview.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tessary {

// How far an image of a bubble has loaded, for the session it was loaded under.
struct ConversationImagePreview {
    enum class State { loading, loaded, failed };
    State state = State::loading;
    QImage image;
};

// What every row reads besides its own data.
struct ConversationRowContext {
    ConversationTextLayoutCache* texts = nullptr;
    bool isCheckingDelivery = false;
    std::optional<QString> openingFileURL;
    bool isLoadingOlder = false;
    QDateTime now = QDateTime::currentDateTime();
    // The preview of an image file of a bubble, by the file's URL.
    std::function<ConversationImagePreview(const QString& url)> imagePreview;
    // A picture the user just sent, decoded; null when its bytes are not a picture, none while it decodes.
    std::function<std::optional<QImage>(const ConversationPreparedImage&)> localImage;
    // Whether a browser card shows a finished session.
    std::function<bool(const ConversationBrowser&)> browserFinished;
    std::function<std::optional<QString>(int)> dayHeader;
    // The preview of a vault request or set-up link card once it has loaded whole; none while it
    // loads or when it cannot be had, and the card then takes no room at all.
    std::function<std::optional<NativeChatLinkPreview>(const QUrl& link)> linkPreview;
};

// One row of the timeline laid out for a width: every part with its place, for painting and for
// finding what a click hit. Message rows are the bubble of Parts above: day header, bubble with
// its context chip, texts, files, cards and pictures, time of day, delivery line, then the cards
// of the calls and browser sessions anchored to the message.
struct ConversationRowLayout {
    struct Part {
        enum class Kind {
            dayHeader,
            context,
            text,
            image,
            imagePlaceholder,
            attachment,
            setupCard,
            vaultCard,
            localImage,
            localFile,
            time,
            checkingDelivery,
            retry,
            callCard,
            browserCard,
            loadControl,
            working
        };
        Kind kind = Kind::text;
        QRectF rect;
        std::shared_ptr<const ConversationTextBlock> block; // text and call transcripts
        std::optional<ConversationFile> file;
        QUrl url; // setup and vault cards
        QString title; // texts of the simpler parts; a link card's preview title
        QImage image; // a picture, a link card's preview picture
        QString subtitle;
        bool opening = false;
        bool failed = false; // an image that didn't load
        bool enabled = true;
    };

    // What a point of the row hit.
    struct Hit {
        enum class Kind { none, link, file, retryImage, retry, setupCard, vaultCard, loadControl, copyable };
        Kind kind = Kind::none;
        QUrl url;
        std::optional<ConversationFile> file;
        bool enabled = true;
    };

    ConversationTimelineRows::Kind kind = ConversationTimelineRows::Kind::message;
    double height = 0;
    bool outgoing = false;
    QRectF bubble;
    QString copyableText;
    QString accessibleText;
    std::vector<Part> parts;

    static ConversationRowLayout make(const ConversationTimelineRows::Row& row, int rowIndex, double width,
                                      const ConversationRowContext& context);
    // A rough height that needs no layout, for rows not yet on screen.
    static double estimate(const ConversationTimelineRows::Row& row, double width);

    // `origin` is the row's top-left corner; `phase` animates spinners and the working dots.
    void paint(QPainter& painter, QPointF origin, double elapsed, bool reduceMotion) const;
    Hit hit(QPointF point) const;
};

} // namespace tessary
