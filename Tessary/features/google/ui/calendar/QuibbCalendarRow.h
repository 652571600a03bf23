#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/google/QuibbCalendarModels.h"

#include <QWidget>

namespace tessary {

class MiniDesignLabel;

// One event of the week: its time beside a card with the title, place, invitation mark and, for an
// event that began before today, its time range. The card is tinted by whether it awaits an answer.
class QuibbCalendarRow : public QWidget {
    Q_OBJECT
public:
    struct Lines {
        QString time;
        QString title;
        bool recurring = false;
        std::optional<QString> location;
        bool needsResponse = false;
        std::optional<QString> timeRange;
    };

    // At the accessibility text sizes the time goes above the card.
    explicit QuibbCalendarRow(Lines lines, DynamicTypeSize size = DynamicTypeSize::large, QWidget* parent = nullptr);

    bool stacked() const { return stacked_; }

    const Lines& lines() const { return lines_; }
    MiniDesignLabel* titleView() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Lines lines_;
    bool stacked_;
    QWidget* card_;
    MiniDesignLabel* title_;
};

} // namespace tessary
