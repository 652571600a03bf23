#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>

#include <optional>

namespace tessary {

class MiniDesignLabel;

// What an empty state has nothing to show: artwork (illustration or symbol tile) over a headline and message.
class MiniDesignEmpty : public QWidget {
    Q_OBJECT
public:
    MiniDesignEmpty(const QString& symbol, const QString& title, const QString& message,
                    std::optional<QImage> illustration = std::nullopt, std::optional<QFont> titleFont = std::nullopt,
                    QWidget* parent = nullptr);

    // The artwork widget: the illustration, or the 76-point symbol tile.
    QWidget* artwork() const { return artwork_; }
    bool showsSymbolTile() const { return !hasIllustration_; }
    MiniDesignLabel* titleView() const { return title_; }
    MiniDesignLabel* messageView() const { return message_; }

private:
    QWidget* artwork_;
    MiniDesignLabel* title_;
    MiniDesignLabel* message_;
    bool hasIllustration_;
};

} // namespace tessary
