#pragma once

#include <QPlainTextEdit>

namespace tessary {

// A read-only, selectable view of a long text that stays responsive while it fills: every text
// block costs its share when it is added, so the text goes in a slice at a time, one slice per turn
// of the event loop, each small enough to fit within a frame. The first slice is on screen when
// `setPreviewText` returns; `completed` says the rest is in.
class TextPreviewView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype sliceCharacters = 32 * 1024;
    static constexpr qsizetype sliceLines = 1000;

    explicit TextPreviewView(QWidget* parent = nullptr);

    void setPreviewText(QString text);
    bool isComplete() const { return at_ >= text_.size(); }
    // The whole text being shown, added or not yet.
    const QString& previewText() const { return text_; }

    // Where the slice of `text` starting at `from` ends: after `sliceLines` line breaks or
    // `sliceCharacters` characters, whichever comes first, never inside a surrogate pair.
    static qsizetype sliceEnd(QStringView text, qsizetype from);

signals:
    void completed();

private:
    void appendSlice();

    QString text_;
    qsizetype at_ = 0;
    quint64 generation_ = 0;
};

} // namespace tessary
