/*
 * Draws the list of schedules by rebuilding its content from the store on each change, rather than
 * updating widgets in place. A change runs render(), which drops the old content, lets build() lay
 * out the sections that fit the current state, and then reports the outcome. Clicks go the other
 * way: opening, retrying and showing all schedules are passed to the screen, while creating one
 * opens the timing sheet from here. That sheet belongs to the window and not to the content, so a
 * rebuild leaves it open.
 */
#include "Tessary/features/scheduled/ui/NativeScheduledView.h"

#include "Tessary/features/scheduled/ScheduledScreens.h"
#include "Tessary/features/scheduled/ui/ScheduledTimingView.h"
#include "Tessary/features/scheduled/ui/ScheduledRows.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessary {

namespace {

MiniDesignLabel* wrapped(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Made once, on the first call, and shared by later ones. The fields are plain C strings that
// build() turns into QString; the last one is the question that compose() receives when the idea
// is chosen.
const std::array<NativeScheduledView::Idea, 3>& NativeScheduledView::ideas()
{
    static const std::array<Idea, 3> all{{
        {"Morning briefing", "Start the day with a clear plan", "sun.max",
         "Give me a morning briefing with my calendar and anything I need to prepare for."},
        {"Research updates", "Keep up with a topic you care about", "text.magnifyingglass",
         "Research [topic] and send me a concise update."},
        {"A timely reminder", "Bring something back when it matters", "bell", "Remind me to [task]."},
    }};
    return all;
}

NativeScheduledView::NativeScheduledView(ScheduledListScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), services_(screen.services()), model_(screen.model()),
      composing_(this)
{
    setObjectName(model_.allChats() ? QStringLiteral("all-schedules") : QStringLiteral("scheduled"));
    auto* outer = flatColumn(this, 0);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::list, this);
    outer->addWidget(page_);
    connect(&model_, &ChangeNotifier::changed, this, &NativeScheduledView::render);
    onRefreshKey(page_, [this] { refresh(); });
    // The changed signal only covers what happens later, so the first content is drawn here, once
    // page_ exists to hold it.
    render();
}

NativeScheduledView::~NativeScheduledView()
{
    // The screen goes with the widgets: nothing it says reaches a page half gone.
    model_.disconnect(this);
    // The sheet's parent is the window, so it would not go with this page by itself.
    if (sheet_)
        sheet_->deleteLater();
}

ScheduledListStore& NativeScheduledView::model() const
{
    return model_;
}

QString NativeScheduledView::title() const
{
    return model_.title();
}

void NativeScheduledView::compose(const QString& question)
{
    // Nothing opens unless composing_ takes the change to true. The finished handler below sets it
    // back, which lets the next request through.
    if (!composing_.set(true))
        return;
    // A sheet left from an earlier request is released before its pointer is overwritten.
    if (sheet_)
        sheet_->deleteLater();
    sheet_ = new ScheduledTimingSheet(services_, std::nullopt, question, window());
    // With this as the context object, Qt drops the connection when the page is destroyed, so a
    // sheet that finishes later cannot reach it.
    connect(sheet_, &QDialog::finished, this, [this] { composing_.set(false); });
    sheet_->open();
}

void NativeScheduledView::openSchedule(const NativeSchedule& schedule)
{
    screen_.openSchedule(schedule);
}

void NativeScheduledView::openAll()
{
    screen_.openAll();
}

void NativeScheduledView::render()
{
    // The old content is hidden at once but deleted later, because a rebuild can start from a
    // click inside it: "Try again" calls retry(), the store may signal a change, and render() then
    // runs while that button is still handling its click. Deleting it immediately would destroy
    // the button under its own handler.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // Must be assigned before build() runs, since build() uses content_ as the parent of what it
    // creates.
    content_ = new QWidget(page_);
    content_->setContentsMargins(0, 0, 0, 0);
    build(flatColumn(content_, 28));
    // Index 0 puts the new content ahead of anything else in the page's column.
    page_->column()->insertWidget(0, content_);
    // Drawn now, not a turn later: the read starts as the page shows, and its first state is on screen with it.
    content_->show();
    report_.report(this, model_.outcome());
}

// The sections are tested independently and always added in the same order, so several can show
// together. With two schedules and an error on the current chat's page, the result is
// introduction, failure notice, rows and the link to all schedules.
void NativeScheduledView::build(QVBoxLayout* column)
{
    QWidget* box = content_;
    const bool all = model_.allChats();
    const auto& items = model_.items();
    const QString name = services_.assistantName();

    // Introduction.
    if (all) {
        column->addWidget(
            new MiniAppFootnote(QStringLiteral("Your current and earlier schedules, together in one place."), box));
    } else {
        auto* intro = new QWidget(box);
        QVBoxLayout* lines = flatColumn(intro, 16);
        // The icon and headline appear only while there are no schedules; once there are some, a
        // shorter sentence leaves the room to the rows.
        if (items.empty()) {
            lines->addWidget(new ScheduledIconTile(QStringLiteral("clock.badge.checkmark"), 56, 18,
                                                   MiniDesignText::pointSize(TextStyle::title2), true, intro));
            lines->addWidget(wrapped(name + QStringLiteral(", on your schedule"),
                                     MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                     Palette::primaryText(), intro));
        }
        auto* text =
            wrapped(items.empty() ? QStringLiteral("Set a time for reminders, research, or regular updates. Results "
                                                   "come back to your chat.")
                                  : QStringLiteral("Reminders and recurring tasks, delivered to your chat."),
                    MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), intro);
        text->setExtraLineSpacing(3);
        lines->addWidget(text);
        // Starts with an empty question, whereas the ideas further down pass their own text to the
        // same compose().
        auto* create = new MiniDesignAction(
            QStringLiteral("Create a schedule"), QStringLiteral("plus"), MiniDesignActionKind::primary, false,
            std::nullopt, std::nullopt, [this] { compose(QString()); }, intro);
        create->setObjectName(QStringLiteral("create-schedule"));
        lines->addWidget(create);
        column->addWidget(intro);
    }

    // Failure.
    if (model_.error()) {
        auto* failure = new QWidget(box);
        QVBoxLayout* lines = flatColumn(failure, 16);
        lines->addWidget(new MiniDesignNotice(QStringLiteral("Schedules unavailable"), *model_.error(),
                                              QStringLiteral("exclamationmark.circle"), failure));
        lines->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, model_.loading(), std::nullopt,
            std::nullopt, [this] { screen_.retry(); }, failure));
        column->addWidget(failure);
    }

    // Loading.
    if (model_.loading()) {
        // A reload keeps the rows and adds just a line of text above them. The larger placeholder
        // is for a load with nothing loaded before it, and gains an extra note once the store
        // calls it slow.
        if (model_.loaded()) {
            column->addWidget(new MiniDesignLabel(QStringLiteral("Updating schedules…"),
                                                  MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(),
                                                  box));
        } else {
            auto* waiting = new QWidget(box);
            QVBoxLayout* lines = flatColumn(waiting, 12);
            lines->addWidget(new MiniDesignLoading(model_.loadingTitle(), 2, waiting));
            if (model_.slow())
                lines->addWidget(new MiniAppFootnote(model_.slowText(), waiting));
            column->addWidget(waiting);
        }
    }

    // The list.
    if (!items.empty()) {
        auto* list = new QWidget(box);
        list->setObjectName(QStringLiteral("schedule-rows"));
        QVBoxLayout* lines = flatColumn(list, 16);
        if (!all)
            lines->addWidget(new MiniDesignLabel(QStringLiteral("Active schedules"),
                                                 MiniDesignText::font(TextStyle::body, QFont::Bold),
                                                 Palette::primaryText(), list));
        for (const NativeSchedule& schedule : items) {
            auto* row = new KitRowButton(new ScheduledRow(schedule, services_.device), list);
            row->setAccessibleName(schedule.name);
            // Joins the timing line and the status with a comma, so that a screen reader hears
            // both as the description of the row button.
            row->setAccessibleDescription(ScheduledRow::timingLine(schedule, services_.device) + QStringLiteral(", ")
                                          + schedule.statusLabel());
            // The schedule is captured by copy: a later read may replace the store's items while
            // this row still exists, and a reference into them would then dangle.
            connect(row, &QAbstractButton::clicked, this, [this, schedule] { openSchedule(schedule); });
            lines->addWidget(row);
            // A divider follows each row but the last, which is recognised by its id: rows a, b
            // and c get two dividers. This relies on ids being distinct within the list.
            if (schedule.id != items.back().id)
                lines->addWidget(kitDivider(list));
        }
        column->addWidget(list);
    }

    // Nothing scheduled.
    if (model_.showsEmpty()) {
        // The page of all schedules only says that there are none, while the current chat's page
        // offers ideas to start from.
        if (all) {
            column->addWidget(
                new MiniDesignEmpty(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No schedules yet"),
                                    QStringLiteral("Your current and earlier schedules will appear here."),
                                    std::nullopt, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), box));
        } else {
            auto* empty = new QWidget(box);
            QVBoxLayout* lines = flatColumn(empty, 8);
            lines->addWidget(new MiniDesignLabel(QStringLiteral("No active schedules"),
                                                 MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                                 Palette::primaryText(), empty));
            lines->addWidget(
                new MiniAppFootnote(QStringLiteral("Choose an idea, set a time, then review it in chat."), empty));
            // Counted by index so that the divider goes before each row except the first: three
            // ideas give two dividers.
            for (size_t i = 0; i < ideas().size(); ++i) {
                const Idea& idea = ideas()[i];
                auto* row =
                    new KitRowButton(new MiniDesignRow(QString::fromUtf8(idea.title), QString::fromUtf8(idea.subtitle),
                                                       QString::fromLatin1(idea.symbol)),
                                     empty);
                row->setAccessibleName(QString::fromUtf8(idea.title));
                row->setAccessibleDescription(QStringLiteral("Choose timing, then review this task in chat"));
                // The question is converted once and stored in the handler, so the click does not
                // depend on the loop's variables.
                connect(row, &QAbstractButton::clicked, this,
                        [this, question = QString::fromUtf8(idea.question)] { compose(question); });
                if (i > 0)
                    lines->addWidget(kitDivider(empty));
                lines->addWidget(row);
            }
            column->addWidget(empty);
        }
    }

    // The way to all schedules.
    if (!all) {
        column->addWidget(kitDivider(box));
        auto* link = new KitRowButton(
            new MiniDesignRow(QStringLiteral("All schedules"), QString(), QStringLiteral("clock.arrow.circlepath")),
            box);
        link->setObjectName(QStringLiteral("all-schedules-link"));
        link->setAccessibleName(QStringLiteral("All schedules"));
        connect(link, &QAbstractButton::clicked, this, &NativeScheduledView::openAll);
        column->addWidget(link);
    }
}

} // namespace tessary
