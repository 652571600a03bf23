#pragma once

#include <QWidget>

namespace tessary {

class KitPanel;
class MiniDesignLabel;

// A titled group of content; a form section inside an editor page, a captioned stack elsewhere.
class MiniDesignSection : public QWidget {
    Q_OBJECT
public:
    MiniDesignSection(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool isFormLook() const { return form_; }
    MiniDesignLabel* titleView() const { return title_; }
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    MiniDesignLabel* title_;
    QWidget* content_;
    KitPanel* group_;
    bool form_ = false;
    bool built_ = false;
};

} // namespace tessary
