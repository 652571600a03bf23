/*
 * Builds the Outlook and Google Calendar agenda pages on a shared page of week picker, search
 * field, status parts and event list. User input passes from the shared page to the concrete
 * page's handlers, which write it to the store; the store's rowsChanged signal then edits the
 * list, while its changed signal runs render() for what surrounds the list. The picker reports a
 * day only through choose(), so a page can show the store's day with setDate() without starting a
 * read. Both pages set up their rows before their first render().
 */
#include "Tessary/features/google/ui/AgendaViews.h"

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/features/google/ui/AgendaRows.h"
#include "Tessary/features/google/ui/EventViews.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/google/NativeAgendaWeek.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Outlook's own accent, for the rows' bars and cards.
const DynamicColour& outlookBlue()
{
    static const DynamicColour colour = Theme::dynamicColour(QStringLiteral("#0878BC"), QStringLiteral("#72C6F4"),
                                                             QStringLiteral("#0878BC"), QStringLiteral("#72C6F4"));
    return colour;
}

} // namespace

NativeAgendaWeekPicker::NativeAgendaWeekPicker(DeviceCalendar device, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), device_(std::move(device)), now_(std::move(now)), date_(now_()), choosing_(this)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    month_ = new QLabel(this);
    previous_ = new QPushButton(QStringLiteral("‹"), this);
    previous_->setAccessibleName(QStringLiteral("Previous week"));
    today_ = new QPushButton(QStringLiteral("Today"), this);
    next_ = new QPushButton(QStringLiteral("›"), this);
    next_->setAccessibleName(QStringLiteral("Next week"));
    menu_ = new QToolButton(this);
    menu_->setText(QStringLiteral("⌄"));
    menu_->setAccessibleName(QStringLiteral("Choose calendar date"));
    menu_->setPopupMode(QToolButton::InstantPopup);
    menu_->setMinimumSize(36, 44);
    auto* menu = new QMenu(menu_);
    menu->addAction(QStringLiteral("Previous week"), this,
                    [this] { choose(NativeAgendaWeek::moved(date_, -1, device_)); });
    menu->addAction(QStringLiteral("Next week"), this, [this] { choose(NativeAgendaWeek::moved(date_, 1, device_)); });
    menu->addAction(QStringLiteral("Choose date"), this, [this] { setChoosingDate(true); });
    menu_->setMenu(menu);
    top->addWidget(month_, 1);
    top->addWidget(previous_);
    top->addWidget(today_);
    top->addWidget(next_);
    top->addWidget(menu_);

    // The date sheet: a calendar that writes the chosen day as it changes, keeping the time of day.
    auto* sheet = new KitSheet(this, QSize(420, 420));
    sheet_ = sheet;
    sheet_->setWindowTitle(QStringLiteral("Choose date"));
    sheet->setWayOut(QStringLiteral("Done"));
    calendar_ = new QCalendarWidget(sheet_);
    calendar_->setAccessibleName(QStringLiteral("Choose date"));
    sheet->setContent(calendar_, KitSheet::Content::fills);
    // When the sheet is closed from within, the state has to go back to false as well; otherwise
    // the next setChoosingDate(true) would find nothing to change and leave the sheet closed.
    connect(sheet_, &QDialog::finished, this, [this] { setChoosingDate(false); });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
        // The day shown is judged in the device's zone, since one instant can be two dates: 23:30
        // UTC is already 00:30 of the next day in a zone an hour ahead. A click on the day already
        // chosen reports nothing.
        const QDateTime local = date_.toTimeZone(device_.zone);
        if (day != local.date())
            choose(QDateTime(day, local.time(), device_.zone));
    });
    layout->addLayout(top);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* day = new QPushButton(this);
        day->setCheckable(true);
        day->setMinimumHeight(64);
        day->setFlat(true);
        strip->addWidget(day);
        days_.push_back(day);
        // The week is worked out again at each click because date_ may have moved since the strip
        // was built. Clicking the checked day makes Qt uncheck it; choose() redraws the strip,
        // which checks it again.
        connect(day, &QPushButton::clicked, this, [this, i] {
            const auto week = NativeAgendaWeek::days(date_, device_);
            if (size_t(i) < week.size())
                choose(week[size_t(i)]);
        });
    }
    layout->addLayout(strip);
    connect(previous_, &QPushButton::clicked, this, [this] { choose(NativeAgendaWeek::moved(date_, -1, device_)); });
    connect(next_, &QPushButton::clicked, this, [this] { choose(NativeAgendaWeek::moved(date_, 1, device_)); });
    // Asks for the time anew, so Today is still right on a page left open past midnight.
    connect(today_, &QPushButton::clicked, this, [this] { choose(now_()); });
    render();
}

void NativeAgendaWeekPicker::setChoosingDate(bool choosing)
{
    if (!choosing_.set(choosing))
        return;
    if (choosing_.value()) {
        // The arrows or the strip may have moved the day since the last opening, so the calendar
        // is brought up to date each time. setSelectedDate() does not emit clicked, so this
        // chooses nothing.
        calendar_->setSelectedDate(date_.toTimeZone(device_.zone).date());
        sheet_->show();
    } else {
        sheet_->hide();
    }
}

// Redraws without emitting dateChosen. Pages call it to show the store's day, and a signal here
// would send that day back as if the user had picked it.
void NativeAgendaWeekPicker::setDate(const QDateTime& date)
{
    date_ = date;
    render();
}

// Emits after the redraw, and also when the day is the same, so pressing Today twice reports
// twice.
void NativeAgendaWeekPicker::choose(const QDateTime& date)
{
    setDate(date);
    emit dateChosen(date);
}

void NativeAgendaWeekPicker::render()
{
    const QDateTime local = date_.toTimeZone(device_.zone);
    // The heading takes the month of the chosen day: a week running from the 29th to the 4th names
    // the first month while the 30th is chosen, and the next month from the 1st on.
    month_->setText(device_.locale.toString(local.date(), QStringLiteral("MMMM yyyy")));
    const auto week = NativeAgendaWeek::days(date_, device_);
    for (size_t i = 0; i < days_.size(); ++i) {
        QPushButton* button = days_[i];
        button->setVisible(i < week.size());
        if (i >= week.size())
            continue;
        const QDate day = week[i].toTimeZone(device_.zone).date();
        button->setText(device_.locale.dayName(day.dayOfWeek(), QLocale::NarrowFormat) + u'\n'
                        + QString::number(day.day()));
        // The narrow weekday on the button can be a single letter that two days share, so the
        // accessible name gives the full date.
        button->setAccessibleName(device_.locale.toString(day, QLocale::LongFormat));
        // Set on each visible button, which marks the new day and clears the old one. setChecked()
        // does not emit clicked, so drawing does not choose a day.
        button->setChecked(NativeAgendaWeek::sameDay(week[i], date_, device_));
    }
}

// Lays out the parts both pages share. header_ is kept so that a page can add its own rows under
// the picker and above the search field. The page's handlers are reached only from signals, as a
// derived class's overrides are not yet in effect while this constructor runs.
AgendaView::AgendaView(MiniAppRead* read, DeviceCalendar device, std::function<QDateTime()> now,
                       const QString& loadingTitle, const DynamicColour& accent, double cardOpacity, QWidget* parent)
    : MiniAppPage(read, parent), device_(device)
{
    QVBoxLayout* layout = listColumnLayout(this);
    header_ = new QVBoxLayout;
    picker_ = new NativeAgendaWeekPicker(device, std::move(now), this);
    header_->addWidget(picker_);
    layout->addLayout(header_);
    search_ = new QLineEdit(this);
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    loading_ = new MiniDesignLoading(loadingTitle, 4, this);
    notice_ = new MiniDesignNotice(QString(), QString(), QStringLiteral("exclamationmark.circle"), this);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { retry(); }, this);
    QFont titleFont(QStringLiteral("serif"));
    titleFont.setWeight(QFont::DemiBold);
    empty_ = new MiniDesignEmpty(QStringLiteral("calendar"), QString(), QString(), std::nullopt, titleFont, this);
    rows_ = new AgendaRows(this);
    list_ = new PaintedListView(this);
    onPage(list_);
    list_->setModel(rows_);
    list_->setItemDelegate(agendaRowPainter(accent, cardOpacity));
    // Row heights follow the width: the text wraps.
    list_->setHeightsFollowWidth(true);
    footer_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this);
    for (QWidget* w : {static_cast<QWidget*>(loading_), static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_),
                       static_cast<QWidget*>(empty_)})
        layout->addWidget(w);
    layout->addWidget(list_, 1);
    layout->addWidget(footer_);
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(picker_, &NativeAgendaWeekPicker::dateChosen, this, [this](const QDateTime& day) { dayChanged(day); });
    // Typing passes false and Return passes true, so a page can tell a half-typed text from a
    // submitted search.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { queryChanged(text, false); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { queryChanged(search_->text(), true); });
}

// Sets the parts around the list from one state. The list itself is not touched, so rows already
// loaded stay in view beneath an error notice. Both pages pass !loading() as retryEnabled, which
// keeps the button from being pressed again during a load.
void AgendaView::draw(bool skeleton, bool error, bool retryEnabled, bool empty, const QString& emptyTitle,
                      const QString& emptyMessage, const QStringList& footer)
{
    loading_->setVisible(skeleton);
    notice_->setVisible(error);
    retry_->setVisible(error);
    retry_->setEnabled(retryEnabled);
    empty_->setVisible(empty);
    empty_->titleView()->setText(emptyTitle);
    empty_->messageView()->setText(emptyMessage);
    footer_->setText(footer.join(u'\n'));
    footer_->setVisible(!footer.isEmpty());
}

void AgendaView::open(int row)
{
    // Headers and the progress row have no id, so a click on them ends here. The stack is checked
    // before eventPage() makes a page, so none is made without a stack to take it.
    const QString id = rows_->id(row);
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (id.isEmpty() || !stack)
        return;
    QWidget* page = eventPage(id);
    stack->push(page, page->windowTitle());
}

void AgendaView::report(std::optional<MiniAppLoadVisit::Outcome> outcome)
{
    outcome_ = outcome;
    report_.report(this, outcome);
}

OutlookAgendaView::OutlookAgendaView(OutlookAgendaScreen* screen, QString account, DeviceCalendar device,
                                     std::function<QDateTime()> now, MiniAppSession& session, QWidget* parent)
    : AgendaView(screen, device, now, QStringLiteral("Loading agenda"), outlookBlue(), 0.08, parent), screen_(*screen),
      session_(session), model_(screen->store())
{
    screen->attach(this);
    setWindowTitle(QStringLiteral("Outlook"));
    search_->setPlaceholderText(QStringLiteral("Search loaded events"));
    auto* lines = new QLabel(this);
    QStringList text;
    if (!account.isEmpty())
        text << account;
    text << QStringLiteral("Primary calendar · ") + QString::fromUtf8(device.zone.id()).replace(u'_', u' ');
    lines->setText(text.join(u'\n'));
    // Plain text keeps an account name containing < or & from being read as markup.
    lines->setTextFormat(Qt::PlainText);
    header_->addWidget(lines);
    notice_->titleView()->setText(QStringLiteral("Couldn’t refresh agenda"));
    notice_->messageView()->setText(QStringLiteral("Try again to see the latest events."));
    picker_->setDate(model_.day());
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &OutlookAgendaView::loadMoreAtEnd);
    // New rows or a resize can bring the progress row into view without any scrolling, so the
    // range is watched as well as the position.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &OutlookAgendaView::loadMoreAtEnd);
    followRows();
    connect(&model_, &ChangeNotifier::changed, this, &OutlookAgendaView::render);
    onForeground(this, [this] { refresh(); });
    render();
}

QWidget* OutlookAgendaView::eventPage(const QString& id)
{
    return new OutlookEventView(screen_.openEvent(id, device_), session_, device_);
}

void OutlookAgendaView::dayChanged(const QDateTime& day)
{
    model_.setDay(day);
    runKeyed();
}

// Starts no read, whether or not Return was pressed, because the search covers only loaded events;
// the calendar page calls runKeyed() here.
void OutlookAgendaView::queryChanged(const QString& query, bool)
{
    model_.setQuery(query);
}

void OutlookAgendaView::retry()
{
    refresh();
}

void OutlookAgendaView::render()
{
    syncProgress();
    QStringList footer;
    if (model_.cursor())
        footer << QStringLiteral("Search covers loaded events.");
    draw(model_.showsSkeleton(), model_.error(), !model_.loading(), model_.showsEmpty(), model_.emptyTitle(),
         model_.emptyMessage(), footer);
    report(model_.outcome());
    // The progress row on screen asks for the next page, once the list has laid out.
    QMetaObject::invokeMethod(this, &OutlookAgendaView::loadMoreAtEnd, Qt::QueuedConnection);
}

void OutlookAgendaView::followRows()
{
    const auto entry = [this](const NativeOutlookEvent& e) {
        QString detail = OutlookTimes::timeLabel(e, device_);
        if (e.location && e.location->displayName)
            detail += QStringLiteral(" · ") + *e.location->displayName;
        // The order compares false before true: all-day events begin with false and lead, a timed
        // event is {true, false, its milliseconds}, and a timed one without a start is {true,
        // true, 0} and comes last. An all-day event without a start follows the other all-day ones
        // but stays ahead of the timed ones.
        const auto start = OutlookTimes::date(e.start.dateTime);
        return NativeAgendaEntry{e.id,
                                 OutlookTimes::timeColumn(e, device_),
                                 e.subject.value_or(QStringLiteral("Untitled event")),
                                 detail,
                                 e.isCancelled.value_or(false),
                                 {!e.isAllDay.value_or(false), !start, start ? start->toMSecsSinceEpoch() : 0}};
    };
    // A page adds its own events; another week, a refresh or another search draws the week again.
    AgendaRows::Source source;
    // The readers are stored and run after this method has returned, so entry is captured by copy
    // and not by reference.
    source.days = [this, entry] {
        std::vector<AgendaRows::Day> days;
        // An empty answer makes reset() clear the list, so no sections are shown while
        // weekCurrent() is false.
        if (!model_.weekCurrent())
            return days;
        for (const auto& day : model_.sections()) {
            AgendaRows::Day d{day.key, OutlookAgendaStore::sectionTitle(day.key, device_), {}};
            for (const auto& e : day.events)
                d.entries.push_back(entry(e));
            days.push_back(std::move(d));
        }
        return days;
    };
    source.added = [this, entry](qsizetype first, qsizetype count) {
        std::vector<AgendaRows::Added> added;
        const auto& events = model_.events();
        if (!model_.weekCurrent())
            return added;
        // The range is cut at the events there are: first 20 and count 10 with 28 events reads 20
        // to 27. Those that do not match are skipped, so a page can add fewer rows than events, or
        // none.
        for (size_t i = size_t(first); i < size_t(first + count) && i < events.size(); ++i) {
            const NativeOutlookEvent& e = events[i];
            if (!model_.matches(e))
                continue;
            // The key must equal the one sections() gives for that day, or insert() would open a
            // second header for it.
            const QString key = OutlookTimes::dayKey(e, device_);
            added.push_back({key, OutlookAgendaStore::sectionTitle(key, device_), entry(e)});
        }
        return added;
    };
    rows_->setSource(std::move(source));
    connect(&model_, &RowsNotifier::rowsChanged, rows_, &AgendaRows::follow);
    // The signal tells only of later changes, so events already in the store are brought in by a
    // reset made here. Only its kind matters: follow() rebuilds from days and does not read the
    // count of a reset.
    rows_->follow({{RowChange::Kind::reset, 0, qsizetype(model_.events().size())}});
}

void OutlookAgendaView::syncProgress()
{
    rows_->setProgress(model_.showsProgressRow() ? std::optional<QString>(QStringLiteral("Loading more events…"))
                                                 : std::nullopt);
}

// Called on scrolling, on a change of range and after each render(), so the loading test keeps
// these calls from asking again while a page is on its way. Because render() queues another call,
// a page too short to push the progress row out of view is followed by the next one.
void OutlookAgendaView::loadMoreAtEnd()
{
    if (model_.showsProgressRow() && !model_.loading() && list_->rowOnScreen(rows_->progressRow()))
        screen_.more();
}

CalendarAgendaView::CalendarAgendaView(CalendarAgendaScreen* screen, DeviceCalendar device,
                                       std::function<QDateTime()> now, MiniAppSession& session, QString account,
                                       QWidget* parent)
    : AgendaView(screen, device, now, QStringLiteral("Loading events"), Palette::systemBlue(), 0.07, parent),
      screen_(*screen), account_(std::move(account)), session_(session), model_(screen->store())
{
    screen->attach(this);
    setWindowTitle(QStringLiteral("Google Calendar"));
    search_->setPlaceholderText(QStringLiteral("Search calendar"));
    auto* row = new QHBoxLayout;
    chooser_ = new QComboBox(this);
    chooser_->setAccessibleName(QStringLiteral("Calendar"));
    newEvent_ = new QPushButton(QStringLiteral("+"), this);
    newEvent_->setFixedSize(44, 44);
    connect(newEvent_, &QPushButton::clicked, this, [this] { session_.ask(model_.newEventHandoff()); });
    row->addWidget(chooser_);
    row->addStretch();
    row->addWidget(newEvent_);
    header_->addLayout(row);
    calendarNotice_ = new MiniDesignNotice(QStringLiteral("Calendar choices unavailable"),
                                           QStringLiteral("Try again to refresh your calendars."),
                                           QStringLiteral("exclamationmark.circle"), this);
    retryCalendars_ = new MiniDesignAction(
        QStringLiteral("Retry calendars"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { screen_.readCalendars(); }, this);
    header_->addWidget(calendarNotice_);
    header_->addWidget(retryCalendars_);
    followRows();
    // render() puts the assistant's name into the accessible name of the new event button, so a
    // rename has to run it.
    connect(&session_, &MiniAppSession::assistantNameChanged, this, &CalendarAgendaView::render);
    // activated comes only from a choice by the user, so setting the index in render() neither
    // selects a calendar nor starts a read.
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        model_.setCalendarID(chooser_->itemData(index).toString());
        runKeyed();
    });
    notice_->titleView()->setText(QStringLiteral("Couldn’t refresh events"));
    notice_->messageView()->setText(QStringLiteral("Try again to see the latest events."));
    picker_->setDate(model_.day());
    connect(&model_, &ChangeNotifier::changed, this, &CalendarAgendaView::render);
    onForeground(this, [this] { refresh(); });
    render();
}

QWidget* CalendarAgendaView::eventPage(const QString& id)
{
    return new NativeCalendarEventView(screen_.openEvent(id, account_, device_), session_, device_);
}

void CalendarAgendaView::dayChanged(const QDateTime& day)
{
    model_.setDay(day);
    runKeyed();
}

// Each edit reaches the store as input, and only Return also submits it. The submission comes
// before runKeyed(), so that the store already holds the submitted search when that runs.
void CalendarAgendaView::queryChanged(const QString& query, bool submitted)
{
    model_.setInput(query);
    if (submitted)
        model_.submitSearch();
    runKeyed();
}

void CalendarAgendaView::retry()
{
    // Reads the events alone; the calendar list has its own error state and its own retry button.
    screen_.readEvents();
}

void CalendarAgendaView::render()
{
    const QString current = model_.calendarID();
    // The list is rebuilt at each render, and clear() and addItem() move the current index, so
    // signals are held back until the store's choice is selected again.
    chooser_->blockSignals(true);
    chooser_->clear();
    chooser_->addItem(QStringLiteral("Primary calendar"), QStringLiteral("primary"));
    for (const auto& c : model_.offeredCalendars())
        chooser_->addItem(c.name, c.id);
    // findData() gives -1 for a calendar that is not among the entries, and the first entry, the
    // primary calendar, is then shown.
    chooser_->setCurrentIndex(std::max(0, chooser_->findData(current)));
    chooser_->blockSignals(false);

    calendarNotice_->setVisible(model_.calendarError());
    retryCalendars_->setVisible(model_.calendarError());
    newEvent_->setVisible(model_.writable());
    newEvent_->setAccessibleName(QStringLiteral("New event with ") + session_.assistantName());
    draw(model_.showsSkeleton(), model_.error(), !model_.loading(), model_.showsEmpty(), model_.emptyTitle(),
         model_.emptyMessage(), model_.timeZoneNote());
    report(model_.outcome());
}

void CalendarAgendaView::followRows()
{
    // Each load replaces the week; anything else (loading flags, the calendar list) leaves the rows.
    AgendaRows::Source source;
    // With no added reader set, follow() answers an insertion too by rebuilding the week from
    // here.
    source.days = [this] {
        using P = GoogleCommunicationPresentation;
        std::vector<AgendaRows::Day> days;
        for (const auto& day : model_.sections()) {
            AgendaRows::Day d{day.key, CalendarAgendaStore::sectionTitle(day.key, device_), {}};
            for (const auto& e : day.events) {
                QString detail = P::calendarTime(e, device_);
                if (e.location)
                    detail += QStringLiteral(" · ") + *e.location;
                // A start of ten characters is a bare date, yyyy-MM-dd, and reads as all day.
                // Another start that gives an instant becomes a short time in the device's zone,
                // and the dash stays when the start is absent or gives none.
                QString time = QStringLiteral("—");
                if (e.start && e.start->size() == 10)
                    time = QStringLiteral("All day");
                else if (const auto start = P::instant(e.start))
                    time = formatShortTime(*start, device_.zone, device_.locale);
                // The order is left at its default because reset() keeps entries as sections()
                // lists them; it counts only in insert(), which follow() calls only with an added
                // reader.
                d.entries.push_back(
                    {e.id, time, e.title.value_or(QStringLiteral("Untitled event")), detail, false, {}});
            }
            days.push_back(std::move(d));
        }
        return days;
    };
    rows_->setSource(std::move(source));
    connect(&model_, &RowsNotifier::rowsChanged, rows_, &AgendaRows::follow);
    rows_->follow({{RowChange::Kind::reset, 0, qsizetype(model_.visibleEvents().size())}});
}

} // namespace tessary
