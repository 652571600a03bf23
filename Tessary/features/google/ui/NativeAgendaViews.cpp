/*
 * Shows a calendar agenda as a seven-button day strip above a searchable list, with two views that
 * fill the same layout from different models. The picker and search field call the hooks
 * dayChanged, queryChanged and retry, which each concrete view implements by changing its model.
 * When the model emits changed, render turns its days into sections and hands them to draw, which
 * rewrites the widgets. Loads tied to the day or calendar go through runKeyed, so it has to be
 * called after the model has taken the new value, not before.
 */
#include "Tessary/features/google/ui/NativeAgendaViews.h"

#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/google/NativeAgendaWeek.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

// The parameter now is moved from before date_ is set, so date_ calls the member now_ instead.
// Members initialise in declaration order, so now_ must stay declared ahead of date_.
NativeAgendaWeekPicker::NativeAgendaWeekPicker(DeviceCalendar device, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), device_(std::move(device)), now_(std::move(now)), date_(now_())
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    month_ = new QLabel(this);
    previous_ = new QPushButton(QStringLiteral("‹"), this);
    previous_->setAccessibleName(QStringLiteral("Previous week"));
    today_ = new QPushButton(QStringLiteral("Today"), this);
    next_ = new QPushButton(QStringLiteral("›"), this);
    next_->setAccessibleName(QStringLiteral("Next week"));
    top->addWidget(month_, 1);
    top->addWidget(previous_);
    top->addWidget(today_);
    top->addWidget(next_);
    layout->addLayout(top);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(0);
    // The buttons are created once and reused for whichever week is shown. Each handler keeps only
    // its position i and works out the week again at click time, so it follows the current date_.
    for (int i = 0; i < 7; ++i) {
        auto* day = new QPushButton(this);
        day->setCheckable(true);
        day->setMinimumHeight(64);
        day->setFlat(true);
        strip->addWidget(day);
        days_.push_back(day);
        connect(day, &QPushButton::clicked, this, [this, i] {
            const auto week = NativeAgendaWeek::days(date_, device_);
            // The week's length is checked here as in render, so a position past its end chooses
            // nothing.
            if (size_t(i) < week.size())
                choose(week[size_t(i)]);
        });
    }
    layout->addLayout(strip);
    connect(previous_, &QPushButton::clicked, this, [this] { choose(NativeAgendaWeek::moved(date_, -1, device_)); });
    connect(next_, &QPushButton::clicked, this, [this] { choose(NativeAgendaWeek::moved(date_, 1, device_)); });
    // The clock is read on the click, so a screen left open past midnight still goes to the
    // current day.
    connect(today_, &QPushButton::clicked, this, [this] { choose(now_()); });
    render();
}

// Redraws without emitting dateChosen. The agenda views use it to copy the model's day into the
// picker without setting off dayChanged.
void NativeAgendaWeekPicker::setDate(const QDateTime& date)
{
    date_ = date;
    render();
}

// The path for user choices: it updates the strip first, then tells listeners. The redraw matters
// even when the day is unchanged, because clicking a checked button unchecks it and render checks
// it again.
void NativeAgendaWeekPicker::choose(const QDateTime& date)
{
    setDate(date);
    emit dateChosen(date);
}

void NativeAgendaWeekPicker::render()
{
    // The date is taken only after converting to the device's zone. For example, 23:30 UTC on 31
    // March is 01:30 on 1 April at UTC+2, so the label must name April.
    const QDateTime local = date_.toTimeZone(device_.zone);
    month_->setText(device_.locale.toString(local.date(), QStringLiteral("MMMM yyyy")));
    const auto week = NativeAgendaWeek::days(date_, device_);
    for (size_t i = 0; i < days_.size(); ++i) {
        QPushButton* button = days_[i];
        button->setVisible(i < week.size());
        if (i >= week.size())
            continue;
        const QDate day = week[i].toTimeZone(device_.zone).date();
        button->setText(device_.locale.dayName(day.dayOfWeek(), QLocale::NarrowFormat) + u'\n' +
                        QString::number(day.day()));
        // Narrow day names can be ambiguous, such as T for both Tuesday and Thursday in English,
        // so the accessible name carries the full date.
        button->setAccessibleName(device_.locale.toString(day, QLocale::LongFormat));
        button->setChecked(NativeAgendaWeek::sameDay(week[i], date_, device_));
    }
}

// Builds the shared layout and leaves the notice's texts blank for the derived constructor to
// fill. Nothing here calls draw, so a derived constructor must render once its model exists, or
// the loading, error and empty widgets keep their default visibility.
NativeAgendaView::NativeAgendaView(DeviceCalendar device, std::function<QDateTime()> now, const QString& loadingTitle,
                                   QWidget* parent)
    : QWidget(parent), device_(device)
{
    auto* layout = new QVBoxLayout(this);
    header_ = new QVBoxLayout;
    picker_ = new NativeAgendaWeekPicker(device, std::move(now), this);
    header_->addWidget(picker_);
    layout->addLayout(header_);
    search_ = new QLineEdit(this);
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    loading_ = new MiniDesignLoading(loadingTitle, 4, this);
    notice_ = new MiniDesignNotice(QString(), QString(), QStringLiteral("exclamationmark.circle"), this);
    retry_ = new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                  std::nullopt, std::nullopt, [this] { retry(); }, this);
    QFont titleFont(QStringLiteral("serif"));
    titleFont.setWeight(QFont::DemiBold);
    empty_ = new MiniDesignEmpty(QStringLiteral("calendar"), QString(), QString(), std::nullopt, titleFont, this);
    list_ = new QListWidget(this);
    list_->setWordWrap(true);
    footer_ = new QLabel(this);
    for (QWidget* w : {static_cast<QWidget*>(loading_), static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_),
                       static_cast<QWidget*>(empty_)})
        layout->addWidget(w);
    layout->addWidget(list_, 1);
    layout->addWidget(footer_);
    connect(picker_, &NativeAgendaWeekPicker::dateChosen, this, [this](const QDateTime& day) { dayChanged(day); });
    // Typing reports the text with false and Return reports it with true, so a view can treat a
    // submitted search differently from one still being typed.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { queryChanged(text, false); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { queryChanged(search_->text(), true); });
}

// Each flag controls its own widget and the list is never hidden, so rows passed along with an
// error stay readable below the notice. The list is rebuilt from nothing on every call, so item
// pointers must not be kept between calls.
void NativeAgendaView::draw(bool skeleton, bool error, bool retryEnabled, bool empty, const QString& emptyTitle,
                            const QString& emptyMessage, const std::vector<Section>& sections,
                            const QStringList& footer)
{
    loading_->setVisible(skeleton);
    notice_->setVisible(error);
    retry_->setVisible(error);
    retry_->setEnabled(retryEnabled);
    empty_->setVisible(empty);
    empty_->titleView()->setText(emptyTitle);
    empty_->messageView()->setText(emptyMessage);
    list_->clear();
    for (const auto& section : sections) {
        auto* header = new QListWidgetItem(section.title, list_);
        QFont font = list_->font();
        font.setBold(true);
        header->setFont(font);
        // Enabled without the selectable flag, so a section heading can't be selected like an
        // event row.
        header->setFlags(Qt::ItemIsEnabled);
        for (const auto& row : section.rows)
            new QListWidgetItem(row.title + u'\n' + row.detail, list_);
    }
    footer_->setText(footer.join(u'\n'));
    footer_->setVisible(!footer.isEmpty());
}

// The base is constructed before model_, and now is used again for the model's starting time. It
// is therefore passed to the base as a copy; moving it there would leave an empty function to
// call.
NativeOutlookAgendaView::NativeOutlookAgendaView(OutlookClient& client, QString token, QString account,
                                                 NativeOutlookAgendaModel::TokenSource tokens, DeviceCalendar device,
                                                 std::function<QDateTime()> now, QWidget* parent)
    : NativeAgendaView(device, now, QStringLiteral("Loading agenda"), parent),
      model_(client, std::move(token), std::move(tokens), now(), device)
{
    search_->setPlaceholderText(QStringLiteral("Search loaded events"));
    auto* lines = new QLabel(this);
    QStringList text;
    if (!account.isEmpty())
        text << account;
    // Underscores in the zone id become spaces, so America/New_York reads as America/New York.
    text << QStringLiteral("Primary calendar · ") + QString::fromUtf8(device.zone.id()).replace(u'_', u' ');
    lines->setText(text.join(u'\n'));
    lines->setTextFormat(Qt::PlainText);
    header_->addWidget(lines);
    notice_->titleView()->setText(QStringLiteral("Couldn’t refresh agenda"));
    notice_->messageView()->setText(QStringLiteral("Try again to see the latest events."));
    picker_->setDate(model_.day());
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeOutlookAgendaView::loadMoreAtEnd);
    connect(&model_, &ChangeNotifier::changed, this, &NativeOutlookAgendaView::render);
    render();
    runKeyed();
}

// The key is the start of the week, so going from Tuesday to Wednesday of one week offers moveTo
// the same key again. A load starts only when moveTo returns true.
void NativeOutlookAgendaView::runKeyed()
{
    if (task_.moveTo(model_.weekRange().first))
        model_.loadIfNeeded(task_.token());
}

void NativeOutlookAgendaView::dayChanged(const QDateTime& day)
{
    model_.setDay(day);
    runKeyed();
}

// Return and typing act alike here: the query goes to the model and no keyed load follows.
void NativeOutlookAgendaView::queryChanged(const QString& query, bool)
{
    model_.setQuery(query);
}

// Calls load directly, since the week being retried is the one already keyed. The argument false
// sets it apart from the request for a further page, which passes true.
void NativeOutlookAgendaView::retry()
{
    model_.load(false);
}

void NativeOutlookAgendaView::render()
{
    std::vector<Section> sections;
    for (const auto& day : model_.sections()) {
        Section section{NativeOutlookAgendaModel::sectionTitle(day.key, device_), {}};
        for (const auto& e : day.events) {
            QString detail = OutlookTimes::timeLabel(e, device_);
            if (e.location && e.location->displayName)
                detail += QStringLiteral(" · ") + *e.location->displayName;
            // Goes on a line of its own below the time and place, and a missing flag counts as not
            // cancelled.
            if (e.isCancelled.value_or(false))
                detail += QStringLiteral("\nCanceled");
            // Subjects are shown as text, whatever markup they hold.
            section.rows.push_back({e.subject.value_or(QStringLiteral("Untitled event")), detail});
        }
        sections.push_back(std::move(section));
    }
    QStringList footer;
    if (model_.cursor())
        footer << QStringLiteral("Search covers loaded events.");
    draw(model_.showsSkeleton(), model_.error(), !model_.loading(), model_.showsEmpty(), model_.emptyTitle(),
         model_.emptyMessage(), sections, footer);
    // The end of the list on screen asks for the next page, once the list has laid out.
    QMetaObject::invokeMethod(this, &NativeOutlookAgendaView::loadMoreAtEnd, Qt::QueuedConnection);
}

// Reached from scrolling and from every render. A list too short to scroll has value and maximum
// both 0, which counts as being at the end, so further pages can load without any scrolling. The
// loading check keeps a second request from starting during the first.
void NativeOutlookAgendaView::loadMoreAtEnd()
{
    const QScrollBar* bar = list_->verticalScrollBar();
    if (model_.showsProgressRow() && !model_.loading() && bar->value() == bar->maximum())
        model_.load(true);
}

NativeCalendarAgendaView::NativeCalendarAgendaView(GoogleCommunicationClient& client, QString token,
                                                   NativeCalendarAgendaModel::TokenSource tokens,
                                                   DeviceCalendar device, std::function<QDateTime()> now,
                                                   QWidget* parent)
    : NativeAgendaView(device, now, QStringLiteral("Loading events"), parent),
      model_(client, std::move(token), std::move(tokens), now(), device)
{
    search_->setPlaceholderText(QStringLiteral("Search calendar"));
    chooser_ = new QComboBox(this);
    chooser_->setAccessibleName(QStringLiteral("Calendar"));
    header_->addWidget(chooser_);
    // The activated signal comes only from a user's choice, and the id is read from the item's
    // data because the visible text is just the calendar's name.
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        model_.setCalendarID(chooser_->itemData(index).toString());
        runKeyed();
    });
    notice_->titleView()->setText(QStringLiteral("Couldn’t refresh events"));
    notice_->messageView()->setText(QStringLiteral("Try again to see the latest events."));
    picker_->setDate(model_.day());
    connect(&model_, &ChangeNotifier::changed, this, &NativeCalendarAgendaView::render);
    render();
    model_.loadCalendars();
    runKeyed();
}

// Changes of day, calendar and search text all end here, and the model's loadKey decides whether
// they amount to a different load.
void NativeCalendarAgendaView::runKeyed()
{
    if (task_.moveTo(model_.loadKey()))
        model_.loadEvents(task_.token());
}

void NativeCalendarAgendaView::dayChanged(const QDateTime& day)
{
    model_.setDay(day);
    runKeyed();
}

// Every edit updates the input, but only Return submits it. The keyed check comes last so that it
// sees the effect of both calls.
void NativeCalendarAgendaView::queryChanged(const QString& query, bool submitted)
{
    model_.setInput(query);
    if (submitted)
        model_.submitSearch();
    runKeyed();
}

void NativeCalendarAgendaView::retry()
{
    model_.loadEvents();
}

void NativeCalendarAgendaView::render()
{
    const QString current = model_.calendarID();
    // Clearing and refilling the box moves its current index, so signals are held back until the
    // selection is restored; a redraw must not look like a choice.
    chooser_->blockSignals(true);
    chooser_->clear();
    chooser_->addItem(QStringLiteral("Primary calendar"), QStringLiteral("primary"));
    for (const auto& c : model_.offeredCalendars())
        chooser_->addItem(c.name, c.id);
    // findData gives -1 when the current id is not among the entries, and max turns that into 0,
    // the primary calendar's row. Only the box is affected; the model's id stays as it was.
    chooser_->setCurrentIndex(std::max(0, chooser_->findData(current)));
    chooser_->blockSignals(false);

    std::vector<Section> sections;
    for (const auto& day : model_.sections()) {
        Section section{NativeCalendarAgendaModel::sectionTitle(day.key, device_), {}};
        for (const auto& e : day.events) {
            QString detail = GoogleCommunicationPresentation::calendarTime(e, device_);
            if (e.location)
                detail += QStringLiteral(" · ") + *e.location;
            section.rows.push_back({e.title.value_or(QStringLiteral("Untitled event")), detail});
        }
        sections.push_back(std::move(section));
    }
    // Retry is disabled while a load is running, and draw hides the footer when the time zone note
    // has no lines.
    draw(model_.showsSkeleton(), model_.error(), !model_.loading(), model_.showsEmpty(), model_.emptyTitle(),
         model_.emptyMessage(), sections, model_.timeZoneNote());
}

} // namespace tessary
