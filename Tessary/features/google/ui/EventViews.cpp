/*
 * Draws the page of a single event, from Outlook or from Google Calendar, on a shared frame of
 * content, loading skeleton, failure text and retry button. Each page draws once at construction
 * and again, from scratch, whenever its store signals a change. A draw first sets the skeleton and
 * failure states, then empties the content, and adds rows only if the store holds an event. The
 * chat buttons read the store again when clicked, so a handoff carries the event as it is then.
 */
#include "Tessary/features/google/ui/EventViews.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

// The frame widgets are made once and outlive the redraws; only the children of the content widget
// come and go. Nothing is hidden here, so a subclass has to draw its states before the page is
// shown.
EventPage::EventPage(MiniAppRead* read, const QString& loadingLabel, const QString& failureText, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, read, parent)
{
    setWindowTitle(QStringLiteral("Event"));
    QWidget* page = this;
    content_ = new QWidget(page);
    contentLayout_ = flatColumn(content_, 16);
    skeleton_ = new MiniDesignLoading(loadingLabel, 4, page);
    failure_ = new QLabel(failureText, page);
    failure_->setWordWrap(true);
    tryAgain_ = new QPushButton(QStringLiteral("Try again"), page);
    tryAgain_->setFlat(true);
    connect(tryAgain_, &QPushButton::clicked, this, [this] { refresh(); });
    column()->addWidget(content_);
    column()->addWidget(skeleton_);
    column()->addWidget(failure_);
    column()->addWidget(tryAgain_, 0, Qt::AlignLeft);
    column()->addStretch();
}

// Hands back the same layout each time, without its rows. Widget pointers kept from an earlier
// draw must not be used after this.
QVBoxLayout* EventPage::freshContent()
{
    // Later: the button that asked for this redraw may be among them.
    emptyLayout(contentLayout_);
    return contentLayout_;
}

// Leaves the content alone: when a refresh fails and the store still has its event, the event
// stays with the failure text below it. The retry button follows the failure text.
void EventPage::drawStates(bool skeleton, bool error)
{
    skeleton_->setVisible(skeleton);
    failure_->setVisible(error);
    tryAgain_->setVisible(error);
}

// The label starts as a child of the content widget but in no layout; the caller has to add it to
// one, which also moves it under that layout's widget.
QLabel* EventPage::line(const QString& text, bool secondary, bool caption, bool selectable)
{
    // Event texts come from other people: never read as markup.
    auto* label = new QLabel(text, content_);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A palette role rather than a fixed colour, so the text follows a palette change without a
    // redraw.
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (caption) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

// Returns a box that holds just the heading and is not placed yet. Callers append rows through the
// box's layout, so the heading stays first, and then add the box to the content. The heading keeps
// QLabel's automatic text format, so give it fixed words and no event text.
QWidget* EventPage::section(const QString& title)
{
    auto* box = new QWidget(content_);
    auto* layout = flatColumn(box, 5);
    auto* heading = new QLabel(title, box);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    return box;
}

QWidget* EventPage::symbolLine(const QString& symbol, const QString& text)
{
    auto* row = new QWidget(content_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    const double points = 13;
    const int side = int(SystemSymbol::side(points));
    // The pixmap takes the text colour of this moment; a later palette change reaches the icon
    // only with the next redraw.
    icon->setPixmap(SystemSymbol::icon(symbol, row->palette().color(QPalette::WindowText), points).pixmap(side, side));
    layout->addWidget(icon);
    QLabel* label = line(text);
    label->setParent(row);
    layout->addWidget(label, 1);
    return row;
}

namespace {

QLabel* titleLine(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    return label;
}

} // namespace

// ---- Outlook ----

OutlookEventView::OutlookEventView(OutlookEventScreen* screen, MiniAppSession& session, DeviceCalendar device,
                                   QWidget* parent)
    : EventPage(screen, QStringLiteral("Loading Outlook event"),
                QStringLiteral("This event couldn’t be opened. It may have moved or access may have changed."), parent),
      model_(screen->store()), session_(session), device_(std::move(device))
{
    screen->attach(this);
    connect(&model_, &ChangeNotifier::changed, this, &OutlookEventView::render);
    // The signal reports later changes only; this shows what the store holds already.
    render();
}

void OutlookEventView::render()
{
    drawStates(model_.showsSkeleton(), model_.error());
    QVBoxLayout* layout = freshContent();
    const auto& event = model_.event();
    // The states are drawn by now, so a first load or a failure without an event still shows its
    // skeleton or text.
    if (!event)
        return;
    const auto s = OutlookEventStore::summary(*event, device_);
    layout->addWidget(titleLine(line(s.title, false, false, true)));
    if (s.canceled)
        layout->addWidget(line(QStringLiteral("Canceled event"), true));
    if (s.occurrence)
        layout->addWidget(line(QStringLiteral("Recurring event · This occurrence"), true, true));
    layout->addWidget(line(s.date));
    layout->addWidget(line(s.time, true));
    if (s.zone)
        layout->addWidget(line(*s.zone, true, true));
    if (s.location)
        layout->addWidget(symbolLine(QStringLiteral("mappin"), *s.location));
    if (s.response)
        layout->addWidget(line(*s.response));
    layout->addWidget(new AskQuibbButton(
        session_.assistantName(), std::nullopt,
        [this] {
            // Looked up at the click: the store may have replaced or dropped the drawn event
            // since, so the handler keeps no reference to it.
            if (model_.event())
                session_.ask(OutlookEventStore::handoff(*model_.event(), device_));
        },
        content()));

    const QString description = OutlookEventStore::plainText(*event);
    if (!description.isEmpty()) {
        QWidget* box = section(QStringLiteral("Description"));
        box->layout()->addWidget(line(description, false, false, true));
        layout->addWidget(box);
    }
    const auto personRows = [this](QWidget* box, const NativeOutlookEvent::Person& person) {
        const auto p = OutlookEventStore::person(person);
        box->layout()->addWidget(line(p.name, false, false, true));
        if (p.address)
            box->layout()->addWidget(line(*p.address, true, true, true));
        if (p.response)
            box->layout()->addWidget(line(*p.response, true, true));
    };
    if (event->organizer) {
        QWidget* box = section(QStringLiteral("Organizer"));
        personRows(box, *event->organizer);
        layout->addWidget(box);
    }
    // A missing list and an empty one both leave the section out, heading included.
    if (event->attendees && !event->attendees->empty()) {
        QWidget* box = section(QStringLiteral("Guests"));
        for (const auto& person : *event->attendees)
            personRows(box, person);
        layout->addWidget(box);
    }
}

// ---- Google Calendar ----

NativeCalendarEventView::NativeCalendarEventView(CalendarEventScreen* screen, MiniAppSession& session,
                                                 DeviceCalendar device, OpenURL openURL, QWidget* parent)
    : EventPage(screen, QStringLiteral("Loading event"),
                QStringLiteral("Couldn’t load this event. It may have changed or access may have been removed."),
                parent),
      model_(screen->store()), session_(session), device_(std::move(device)), openURL_(std::move(openURL))
{
    screen->attach(this);
    // An empty function is replaced by the platform opener, so the join button can call openURL_
    // without checking it.
    if (!openURL_)
        openURL_ = [](const QUrl& url) { URLOpener::open(url); };
    connect(&model_, &ChangeNotifier::changed, this, &NativeCalendarEventView::render);
    // The edit and reply labels follow the assistant's name.
    connect(&session_, &MiniAppSession::assistantNameChanged, this, &NativeCalendarEventView::render);
    render();
}

// Null before an event is loaded, and for an event without a meeting link. The button lives only
// until the next redraw, so ask again after each change.
MiniDesignAction* NativeCalendarEventView::joinMeeting() const
{
    return join_;
}

void NativeCalendarEventView::render()
{
    using M = CalendarEventStore;
    drawStates(model_.showsSkeleton(), model_.error());
    QVBoxLayout* layout = freshContent();
    // The old button is deleted later, not at once, so the guarded pointer would still give it out
    // during this draw.
    join_ = nullptr;
    const auto& event = model_.event();
    if (!event)
        return;
    layout->addWidget(titleLine(line(M::title(*event), false, false, true)));
    if (M::canceled(*event))
        layout->addWidget(line(QStringLiteral("Canceled"), true));
    if (M::recurring(*event))
        layout->addWidget(line(QStringLiteral("Recurring event"), true, true));
    const QStringList time = M::timeBlock(*event, device_);
    // Only the third line is small and dimmed; a block of one or two lines keeps the normal style
    // throughout.
    for (qsizetype i = 0; i < time.size(); ++i)
        layout->addWidget(line(time[i], i == 2, i == 2));
    if (event->location && !event->location->isEmpty())
        layout->addWidget(symbolLine(QStringLiteral("mappin"), *event->location));
    if (const auto url = M::meetingURL(*event)) {
        join_ = new MiniDesignAction(
            QStringLiteral("Join meeting"), QStringLiteral("video"), MiniDesignActionKind::secondary, false,
            std::nullopt, std::nullopt, [this, url = *url] { openURL_(url); }, content());
        layout->addWidget(join_);
    }
    auto* ask = new AskQuibbButton(
        session_.assistantName(), std::nullopt, [this] { session_.ask(model_.handoff(M::Ask::question)); }, content());
    ask->setEnabled(model_.attachable());
    layout->addWidget(ask);
    if (!model_.attachable()) {
        layout->addWidget(
            line(QStringLiteral("This event can be read here, but cannot be attached to chat."), true, true));
    } else {
        const QString name = session_.assistantName();
        // The layout is used only while drawing; the click handler keeps just the kind and asks
        // the store for the handoff at that moment.
        const auto plain = [this, layout](const QString& text, M::Ask kind) {
            auto* button = new QPushButton(text, content());
            button->setFlat(true);
            connect(button, &QPushButton::clicked, this, [this, kind] { session_.ask(model_.handoff(kind)); });
            layout->addWidget(button, 0, Qt::AlignLeft);
        };
        if (model_.offersEdit())
            plain(QStringLiteral("Edit with ") + name, M::Ask::edit);
        if (model_.offersReply(*event))
            plain(QStringLiteral("RSVP with ") + name, M::Ask::reply);
    }
    if (event->description && !event->description->isEmpty()) {
        QWidget* box = section(QStringLiteral("Description"));
        box->layout()->addWidget(line(M::descriptionText(*event->description), false, false, true));
        layout->addWidget(box);
    }
    if (event->attendees && !event->attendees->empty()) {
        QWidget* box = section(QStringLiteral("Guests"));
        for (const auto& attendee : *event->attendees) {
            const auto g = M::guest(attendee);
            // Guests are listed by email address, with a response line only if there is one.
            box->layout()->addWidget(line(g.email, false, false, true));
            if (g.response)
                box->layout()->addWidget(line(*g.response, true, true));
        }
        layout->addWidget(box);
    }
}

} // namespace tessary
