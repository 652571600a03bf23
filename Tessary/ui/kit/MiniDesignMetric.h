#pragma once

#include <QFont>
#include <QWidget>

namespace tessary {

class MiniDesignLabel;

// A big figure with its caption and an optional line of context.
class MiniDesignMetric : public QWidget {
    Q_OBJECT
public:
    MiniDesignMetric(const QString& label, const QString& value, const QString& context, bool compact,
                     QWidget* parent = nullptr);

    static QFont valueFont(bool compact);
    MiniDesignLabel* valueView() const { return value_; }
    MiniDesignLabel* contextView() const { return context_; }

private:
    MiniDesignLabel* value_;
    MiniDesignLabel* context_ = nullptr;
};

} // namespace tessary
