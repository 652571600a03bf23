#pragma once

#include <QWidget>

namespace tessary {

class MiniDesignLabel;

// One skeleton row's measures: the main bar alternates 180 and 140 points.
struct MiniDesignSkeletonRow {
    int blockWidth = 40, blockHeight = 44;
    int mainBarWidth = 180, mainBarHeight = 13;
    int softBarWidth = 100, softBarHeight = 10;

    static MiniDesignSkeletonRow at(int index);
};

// A small spinner with a caption over skeleton rows; read by screen readers as its title alone.
class MiniDesignLoading : public QWidget {
    Q_OBJECT
public:
    MiniDesignLoading(const QString& title, int rowCount, QWidget* parent = nullptr);

    int rowCount() const { return rowCount_; }
    MiniDesignLabel* titleView() const { return title_; }

private:
    MiniDesignLabel* title_;
    int rowCount_;
};

} // namespace tessary
