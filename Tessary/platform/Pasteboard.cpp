#include "Tessary/platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace tessary {

namespace {

class ClipboardPasteboard final : public Pasteboard {
public:
    void setText(const QString& text, bool sensitive) override
    {
        auto* data = new QMimeData;
        data->setText(text);
        if (sensitive) {
            // The hint KDE and other clipboard managers read to skip history and sync.
            data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(data);
        placed_ = data;
        // Where the platform tells ownership (X11, Wayland), it tells at once that the copy is ours.
        ownershipKnown_ = clipboard->ownsClipboard();
    }

    std::optional<QString> text() const override
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText()) {
            return std::nullopt;
        }
        return data->text();
    }

    void clear() override { QGuiApplication::clipboard()->clear(); }

    bool stillHolds(const QString& text) const override
    {
        // mimeData() would ask the owner for its types and text, and under X11 wait on it for seconds. The
        // clipboard lets go of what we placed once anything else is copied, by us or by another program.
        return placed_ && placed_->text() == text
               && (!ownershipKnown_ || QGuiApplication::clipboard()->ownsClipboard());
    }

private:
    QPointer<QMimeData> placed_;
    bool ownershipKnown_ = false;
};

} // namespace

Pasteboard& Pasteboard::system()
{
    static ClipboardPasteboard pasteboard;
    return pasteboard;
}

} // namespace tessary
