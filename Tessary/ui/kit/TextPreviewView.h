#pragma once

#include <QPlainTextEdit>

#include <vector>

namespace tessary {

// A read-only, selectable view of a long text that stays responsive while it fills: every text
// block costs its share when it is added, so the text goes in a slice at a time, one slice per turn
// of the event loop, each small enough to fit within a frame. The first slice is on screen when
// `setPreviewText` returns; `completed` says the rest is in. A line longer than `longLineRun` is
// shown as several blocks, since a block is laid out whole each time it grows; a copy still gives
// the text as it was.
class TextPreviewView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype sliceCharacters = 32 * 1024;
    static constexpr qsizetype sliceLines = 1000;
    static constexpr qsizetype longLineRun = 4 * 1024;

    explicit TextPreviewView(QWidget* parent = nullptr);

    void setPreviewText(QString text);
    bool isComplete() const { return at_ >= text_.size(); }
    // The whole text being shown, added or not yet.
    const QString& previewText() const { return text_; }

    // Where the slice of `text` starting at `from` ends: after `sliceLines` line breaks or
    // `sliceCharacters` characters, whichever comes first, never inside a surrogate pair.
    static qsizetype sliceEnd(QStringView text, qsizetype from);

    // Where the original text of document position `position` lies.
    qsizetype textPosition(qsizetype position) const;

signals:
    void completed();

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    void appendSlice();

    QString text_;
    qsizetype at_ = 0;
    // Characters since the last line break, across slices.
    qsizetype run_ = 0;
    // Document positions of the breaks added to long lines, ascending.
    std::vector<qsizetype> addedBreaks_;
    quint64 generation_ = 0;
};

} // namespace tessary
