#pragma once

#include <QWidget>

namespace tessary {

class MiniDesignLabel;

// One labelled value of a detail page: a caption above a value the user can select and copy.
class MiniDesignFact : public QWidget {
    Q_OBJECT
public:
    MiniDesignFact(const QString& label, const QString& value, QWidget* parent = nullptr);

    MiniDesignLabel* labelView() const { return label_; }
    MiniDesignLabel* valueView() const { return value_; }

private:
    MiniDesignLabel* label_;
    MiniDesignLabel* value_;
};

} // namespace tessary
