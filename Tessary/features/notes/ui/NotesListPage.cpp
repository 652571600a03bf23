/*
 * Builds the shared parts of a provider's first notes page, which a subclass creates by calling
 * the add methods and placing them in the columns these return. addSearch has to run before
 * addList, because it creates the outer layout that the list goes into. showLoad likewise needs
 * the widgets of addLoadStates, which it then shows and hides as reads start and end. The sheet
 * flag is shared by raiseConnectionSheet, the sheet's dismissal and a change of account.
 */
#include "Tessary/features/notes/ui/NotesListPage.h"

#include "Tessary/features/notes/ui/NotesBlocks.h"
#include "Tessary/features/notes/ui/NotesRows.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

NotesListPage::NotesListPage(NotesFirstScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), sheet_(this), screen_(screen)
{
    // The flag is lowered here directly, so the next raiseConnectionSheet finds it free without
    // relying on the dropped sheet's own callback. The search is tested first because it stays
    // null until addSearch runs.
    connect(&screen, &NotesScreen::accountChanged, this, [this] {
        if (search_) {
            // Without the blocker, clearing would emit textChanged to whatever listens to the
            // field.
            const QSignalBlocker quiet(search_);
            search_->clear();
        }
        sheet_.set(false);
        if (MiniAppPageStack* stack = MiniAppPageStack::of(this))
            stack->dropSheet();
    });
}

QWidget* NotesListPage::barItem()
{
    return barButton_;
}

QVBoxLayout* NotesListPage::addSearch(const QString& prompt)
{
    // The list kind's readable width, centred in whatever the window gives.
    outer_ = flatColumn(this, 0);
    auto* content = new QWidget(this);
    QVBoxLayout* column = flatColumn(content, 0);
    outer_->addWidget(readableWidth(content, MiniDesignPageLayout::list));

    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(20, 8, 20, 8);
    search_ = new QLineEdit(row);
    search_->setPlaceholderText(prompt);
    search_->setAccessibleName(prompt);
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(34);
    rowLayout->addWidget(search_);
    column->addWidget(row);
    return column;
}

void NotesListPage::addNotice(QVBoxLayout* layout, const QString& provider, std::function<void()> manage)
{
    notice_ = new NotesNoticeHolder(provider, std::move(manage), this);
    layout->addWidget(notice_);
}

QVBoxLayout* NotesListPage::addList(const QString& name, QAbstractItemModel* rows, ConnectorArtworkCache* icons,
                                    std::function<void(int)> open)
{
    list_ = new NotesList(this);
    list_->setAccessibleName(name);
    list_->setItemDelegate(notesRowPainter(icons, list_));
    list_->setRows(rows);
    list_->setReadableColumn(MiniDesignPageLayout::list);
    connect(list_, &NotesList::rowActivated, this, std::move(open));
    outer_->addWidget(list_, 1);
    auto* below = new QWidget(this);
    QVBoxLayout* column = flatColumn(below, 0);
    outer_->addWidget(readableWidth(below, MiniDesignPageLayout::list));
    // A visible list takes all the spare height through its stretch of 1. When it is hidden this
    // zero-stretch spacer takes that height instead, so the parts above are not spread apart.
    outer_->addStretch(0);
    return column;
}

void NotesListPage::addLoadStates(QVBoxLayout* layout, const QString& loading, const QString& refreshing,
                                  const QString& failure, std::function<void()> retry)
{
    skeleton_ = new MiniDesignLoading(loading, 4, this);
    layout->addWidget(skeleton_);
    refreshing_ = new NotesProgressRow(refreshing, this);
    layout->addWidget(refreshing_);
    failure_ = new NotesFailureBlock(failure, QStringLiteral("Try again"), std::move(retry), this);
    layout->addWidget(failure_);
    layout->addStretch(0);
}

QToolButton* NotesListPage::addBarButton(const QString& label)
{
    barButton_ = new QToolButton(this);
    barButton_->setAutoRaise(true);
    setSymbolIcon(barButton_, QStringLiteral("ellipsis"), Palette::label(), 16);
    barButton_->setAccessibleName(label);
    barButton_->setToolTip(label);
    return barButton_;
}

void NotesListPage::raiseConnectionSheet(const QString& provider)
{
    // The screen hears of a sheet only when one really rose. The callback lowers the flag again,
    // without which no second sheet could open.
    if (presentConnectionSheet(this, sheet_, provider, [this] { sheet_.set(false); }))
        screen_.sheetShown();
}

// At most one of the skeleton and the refresh row is visible: loading with nothing shown gives the
// skeleton, loading over rows gives the refresh row, and no load hides both. The failure follows
// the error alone, so it can stand beside either.
void NotesListPage::showLoad(bool loading, bool shown, const std::optional<QString>& error, bool retryEnabled)
{
    skeleton_->setVisible(loading && !shown);
    refreshing_->setVisible(loading && shown);
    failure_->show(error, retryEnabled);
}

void NotesListPage::reportOutcome(const std::optional<MiniAppLoadVisit::Outcome>& outcome)
{
    outcome_ = outcome;
    report_.report(this, outcome_);
}

} // namespace tessary
