#pragma once

#include "Tessary/features/chat/ConversationMessageText.h"

#include <QCache>
#include <QFont>
#include <QSizeF>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace tessary {

// A text laid out for one width: its lines, its size and its links.
struct ConversationTextBlock {
    QTextLayout layout;
    std::vector<ConversationLinkMatch> links;
    QSizeF size; // height of all lines; width of the widest
    double width = 0; // the width it was laid out for

    // The link under a point of the block, if any.
    const ConversationLinkMatch* linkAt(QPointF point) const;
};

// Laid-out texts by text, width and font, so a message is measured once for its width rather
// than on every paint. Bounded: the least recently used blocks go first.
class ConversationTextLayoutCache {
public:
    explicit ConversationTextLayoutCache(int capacity = 400);

    // The block for the text at this width, with its safe links found (when `links` is set).
    std::shared_ptr<const ConversationTextBlock> block(const QString& text, double width, const QFont& font,
                                                       bool links = true);
    // How many layouts were computed so far.
    quint64 layouts() const { return layouts_; }
    void clear() { cache_.clear(); }

    static std::shared_ptr<ConversationTextBlock> layOut(const QString& text, double width, const QFont& font,
                                                         bool links);

private:
    struct Key {
        QString text;
        int width = 0;
        QString font;
        bool links = true;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.text, key.width, key.font, key.links);
    }
    struct Entry {
        std::shared_ptr<const ConversationTextBlock> block;
    };

    QCache<Key, Entry> cache_;
    quint64 layouts_ = 0;
};

} // namespace tessary
