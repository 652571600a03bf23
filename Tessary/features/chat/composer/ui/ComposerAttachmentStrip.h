#pragma once

#include "TessaryCore/conversation/ConversationPreparedImage.h"

#include <QScrollArea>
#include <QUuid>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace tessary {

// The attachments waiting to be sent, in order: a 72-point picture or a file label each, with a
// remove button.
class ComposerAttachmentStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit ComposerAttachmentStrip(std::function<void(const QUuid&)> remove, QWidget* parent = nullptr);

    // Rebuilds the items; pictures are decoded once here, not on every paint.
    void setAttachments(const std::vector<ConversationPreparedImage>& attachments);
    qsizetype itemCount() const { return items_.size(); }
    QWidget* item(qsizetype index) const { return items_.value(index); }

private:
    std::function<void(const QUuid&)> remove_;
    QWidget* row_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    QList<QWidget*> items_;
    std::vector<QUuid> ids_;
};

} // namespace tessary
