#pragma once

#include <QWidget>

class QScrollArea;

namespace tessary {

class WatercolorCanvas;

// A full form page: everything inside takes the editing look, on the quiet watercolour canvas,
// limited to the form width.
class MiniDesignEditorPage : public QWidget {
    Q_OBJECT
public:
    explicit MiniDesignEditorPage(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
    WatercolorCanvas* canvas_;
    QScrollArea* scroll_;
};

} // namespace tessary
