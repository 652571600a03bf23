#pragma once

#include <QWidget>

namespace tessary {

class MiniDesignLabel;

// The vault screens' labelled input row: a caption over the input it names, on a quiet panel.
class NativeVaultInput : public QWidget {
    Q_OBJECT
public:
    NativeVaultInput(const QString& label, QWidget* content, QWidget* parent = nullptr);

    QString label() const;
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniDesignLabel* label_;
    QWidget* content_;
};

} // namespace tessary
