#pragma once

#include "TessaryCore/analytics/MiniAppLoadRecorder.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace tessary {

class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;

// The state blocks under a list: the placeholder while nothing is loaded, the failure notice with
// its retry action, and the empty state. Built once; the screen says which show.
class WorkToolBlocks : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString loading;
        QString errorTitle;
        QString retry;
        QString emptySymbol;
        QString emptyTitle;
        QString emptyMessage;
    };
    WorkToolBlocks(Texts texts, std::function<void()> retry, QWidget* parent = nullptr);

    void show(bool loading, const std::optional<QString>& error, bool retryEnabled, bool empty);
    // A list's blocks: the placeholder while loading with nothing shown, "Try again" off while loading,
    // the empty state when nothing loaded and nothing failed.
    void showForList(bool loading, bool nothingLoaded, const std::optional<QString>& error)
    {
        show(loading && nothingLoaded, error, !loading, !loading && nothingLoaded && !error);
    }
    // Replaces the empty state's texts (they follow the kind of a collection).
    void setEmpty(const QString& symbol, const QString& title, const QString& message);

    MiniDesignLoading* loadingView() const { return loading_; }
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignAction* retryAction() const { return retry_; }
    MiniDesignEmpty* emptyView() const { return empty_; }
    QWidget* errorBlock() const { return error_; }

private:
    Texts texts_;
    MiniDesignLoading* loading_;
    QWidget* error_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    MiniDesignEmpty* empty_;
};

// Reports a first screen's load outcome to its mini app whenever it changes to a known one.
class WorkToolOutcome {
public:
    void report(const QObject* screen, std::optional<MiniAppLoadVisit::Outcome> outcome);
    const std::optional<MiniAppLoadVisit::Outcome>& last() const { return last_; }

private:
    std::optional<MiniAppLoadVisit::Outcome> last_;
};

// A search field: trimmed and cut to 200 characters on submit; erasing it applies the empty text at once.
QLineEdit* submitSearchField(const QString& prompt, QWidget* parent, std::function<void(const QString&)> apply);
// A search field that applies every change as it is typed.
QLineEdit* liveSearchField(const QString& prompt, QWidget* parent, std::function<void(const QString&)> apply);
// The row a screen's search field sits in, inside the page's 20-point side margins.
QWidget* searchRow(QLineEdit* field);
// What the work tools' pages keep at the sides of their search fields and rows.
inline constexpr int workToolInset = 20;
// Whether the desktop's text scaling reaches the accessibility sizes.
bool accessibilityTextSize(const QWidget* widget);
// The title-3 serif semibold font of empty states.
QFont emptyTitleFont();

} // namespace tessary
