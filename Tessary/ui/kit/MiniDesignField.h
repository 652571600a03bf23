#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

#include <QPointer>
#include <QWidget>

namespace tessary {

class KitPanel;

// Which look a field takes: a form row inside an editor page, a boxed value elsewhere.
struct MiniDesignFieldLook {
    bool form = false;
    bool stacked = false; // form row at accessibility sizes: label above the value
    int labelWidth = -1; // fixed label column, -1 for natural width
    int minimumHeight = 0;

    static MiniDesignFieldLook of(bool editing, DynamicTypeSize size);
};

// A labelled value; switches its look by the editing flag of its surroundings.
class MiniDesignField : public QWidget {
    Q_OBJECT
public:
    MiniDesignField(const QString& label, Qt::Alignment verticalAlignment, QWidget* content, QWidget* parent = nullptr);

    void setTextSize(DynamicTypeSize size);
    MiniDesignFieldLook look() const { return look_; }
    MiniDesignLabel* labelView() const { return label_; }
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    MiniDesignLabel* label_;
    QWidget* content_;
    KitPanel* box_;
    Qt::Alignment verticalAlignment_;
    DynamicTypeSize size_ = DynamicTypeSize::large;
    MiniDesignFieldLook look_;
    bool built_ = false;
};

} // namespace tessary
