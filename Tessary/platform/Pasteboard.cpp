#include "Tessary/platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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
        QGuiApplication::clipboard()->setMimeData(data);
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
};

} // namespace

Pasteboard& Pasteboard::system()
{
    static ClipboardPasteboard pasteboard;
    return pasteboard;
}

} // namespace tessary
