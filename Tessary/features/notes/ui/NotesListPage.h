#pragma once

#include "Tessary/features/notes/NotesScreens.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"

#include <functional>
#include <optional>

class QAbstractItemModel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class ConnectorArtworkCache;
class MiniDesignEmpty;
class MiniDesignLoading;
class NotesFailureBlock;
class NotesList;
class NotesNoticeHolder;
class NotesProgressRow;

// A notes provider's first screen: the search and the connection notice over the page's own header,
// then the rows, the empty state, the skeleton of a first load, the row of a refresh and the
// failure, with a button in the bar and the connection sheet. Another account empties the search
// and puts the sheet away.
class NotesListPage : public MiniAppPage {
    Q_OBJECT
public:
    NotesListPage(NotesFirstScreen& screen, QWidget* parent);

    QWidget* barItem() override;

    QLineEdit* searchField() const { return search_; }
    NotesNoticeHolder* notice() const { return notice_; }
    NotesList* list() const { return list_; }
    MiniDesignEmpty* emptyState() const { return empty_; }
    MiniDesignLoading* skeleton() const { return skeleton_; }
    NotesProgressRow* refreshing() const { return refreshing_; }
    NotesFailureBlock* failure() const { return failure_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_; }

protected:
    // The search row with `prompt`; returns the page's column, which it opens.
    QVBoxLayout* addSearch(const QString& prompt);
    // The notice of `provider`'s connection, whose action is `manage`.
    void addNotice(QVBoxLayout* layout, const QString& provider, std::function<void()> manage);
    // The rows, named `name`, opened with `open`; `icons` paints the rows' artwork when given. The list is as
    // wide as the page, its rows in the column, its scroll bar at the page's edge; returns the column for
    // what stands under the list.
    QVBoxLayout* addList(const QString& name, QAbstractItemModel* rows, ConnectorArtworkCache* icons,
                         std::function<void(int)> open);
    // Below the list: the skeleton ("Loading tasks"), the refresh row ("Refreshing tasks…") and the
    // failure ("Couldn’t load tasks") whose action is `retry`.
    void addLoadStates(QVBoxLayout* layout, const QString& loading, const QString& refreshing, const QString& failure,
                       std::function<void()> retry);
    // The bar's button, an ellipsis named `label`.
    QToolButton* addBarButton(const QString& label);
    // Raises `provider`'s connection sheet unless one is up; the page reads anew as it shows again.
    void raiseConnectionSheet(const QString& provider);
    // The skeleton while a read runs with nothing shown, the refresh row while one runs over what
    // is, and the failure's text when there is one.
    void showLoad(bool loading, bool shown, const std::optional<QString>& error, bool retryEnabled = true);
    // Shows and reports the outcome of the first load.
    void reportOutcome(const std::optional<MiniAppLoadVisit::Outcome>& outcome);

    NativeMiniAppPresentation<bool> sheet_;
    QLineEdit* search_ = nullptr;
    NotesNoticeHolder* notice_ = nullptr;
    NotesList* list_ = nullptr;
    MiniDesignEmpty* empty_ = nullptr;
    MiniDesignLoading* skeleton_ = nullptr;
    NotesProgressRow* refreshing_ = nullptr;
    NotesFailureBlock* failure_ = nullptr;
    QToolButton* barButton_ = nullptr;

private:
    QVBoxLayout* outer_ = nullptr;
    NotesFirstScreen& screen_;
    LoadOutcomeReport report_;
    std::optional<MiniAppLoadVisit::Outcome> outcome_;
};

} // namespace tessary
