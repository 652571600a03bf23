#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QWidget>

#include <functional>

namespace tessary {

class KitSymbolButton;

// Texts and identifiers of a context card in its two states.
struct MiniDesignContextCardText {
    QString stateName;
    QString removeLabel;
    QString summaryID;
    QString removeID;

    static MiniDesignContextCardText of(bool pending);
};

// The larger card of a hand-off in the composer's context area: attached, or pending as a suggestion.
class MiniDesignContextCard : public QWidget {
    Q_OBJECT
public:
    enum class Artwork { person, connector, none };

    MiniDesignContextCard(QuibbHandoff context, bool pending, bool removalDisabled, std::function<void()> remove,
                          QWidget* parent = nullptr);

    static Artwork artworkFor(const QuibbHandoff& context);
    // The summary read as one sentence: state, title and scope.
    static QString spokenSummary(const QuibbHandoff& context, bool pending);

    QWidget* summary() const { return summary_; }
    QWidget* artwork() const { return artwork_; }
    KitSymbolButton* removeButton() const { return removeButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> remove_;
    QWidget* summary_;
    QWidget* artwork_ = nullptr;
    KitSymbolButton* removeButton_;
};

} // namespace tessary
