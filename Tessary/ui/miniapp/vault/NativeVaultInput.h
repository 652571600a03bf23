#pragma once

#include <QWidget>

namespace tessary {

class MiniDesignField;

// The vault screens' labelled input row: the kit's field in its editing look (the caption beside the
// control), at least 52 points high, over a divider that spans the row. The control's text takes the
// body font and the primary ink; its line edits draw no box of their own, the row is their box.
class NativeVaultInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 52;

    NativeVaultInput(const QString& label, QWidget* content, QWidget* parent = nullptr);

    QString label() const;
    QWidget* content() const { return content_; }
    // Gives the rows one caption column, as wide as the widest caption on one line (within a limit),
    // so that "Security code" stays whole and the controls start at one edge.
    static void alignCaptions(const QList<NativeVaultInput*>& rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MiniDesignField* field_;
    QWidget* content_;
};

} // namespace tessary
