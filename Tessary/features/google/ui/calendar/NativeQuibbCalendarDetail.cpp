/*
 * Shows one calendar event as a reader page that is rebuilt from the model at every change.
 * render() sets the loading and error states, discards the previous sections and assembles new
 * ones for the event, its people, the user's response and the actions. The buttons do not edit the
 * event: through ask() they pass an action to the screen. The retry button, a return to the
 * application and the refresh key all call the screen's readAgain(), and a resulting model change
 * brings control back to render().
 */
#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarDetail.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/features/google/ui/calendar/QuibbCalendarStyle.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Action = QuibbCalendarEventStore::Action;

// The tilted date card at the head of the page; decoration only.
class DateTile : public QWidget {
public:
    DateTile(QuibbCalendarEventStore::DateTile texts, QWidget* parent) : QWidget(parent), texts_(std::move(texts))
    {
        setAccessibleName(QString());
        setObjectName(QStringLiteral("dateTile"));
        // Leaves room for the tilt: a card 100 wide and 116 high takes up about 124 in height once
        // turned by 5 degrees.
        setMinimumHeight(150);
    }
    const QuibbCalendarEventStore::DateTile& texts() const { return texts_; }

protected:
    // Measures the three texts on each paint and sizes the card to them, so the card depends on
    // the texts and fonts and not on the widget's size.
    void paintEvent(QPaintEvent*) override
    {
        const QFont month = MiniDesignText::font(TextStyle::caption);
        const QFont day = MiniDesignText::serifFont(TextStyle::largeTitle);
        const QFont weekday = MiniDesignText::font(TextStyle::caption);
        QFont spaced = month;
        // The spacing widens the month, so the metrics below are taken from this font; measured
        // without it, the card could turn out too narrow.
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        const QFontMetricsF m(spaced), d(day), w(weekday);
        // The widest line decides, plus 20 on either side.
        const double width = std::max({m.horizontalAdvance(texts_.month), d.horizontalAdvance(texts_.day),
                                       w.horizontalAdvance(texts_.weekday)})
                             + 40;
        // The 8 is two gaps of 4 between the lines, the 40 is 20 above and 20 below. Line heights
        // of 14, 40 and 14 give 116.
        const double height = m.height() + d.height() + w.height() + 8 + 40;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the centre first makes the card turn about its own middle; with the
        // rotation first, the shift itself would be turned and the card would sit off centre. The
        // box is therefore laid out around zero.
        painter.translate(rect().center());
        painter.rotate(-5);
        const QRectF box(-width / 2, -height / 2, width, height);
        QPainterPath shape;
        shape.addRoundedRect(box, 16, 16);
        painter.fillPath(shape, QuibbCalendarStyle::tile().current());
        double y = box.top() + 20;
        const auto line = [&](const QString& text, const QFont& font, const QColor& colour, double lineHeight) {
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, text);
            // y is captured by reference and carries the position from line to line. With heights
            // of 14, 40 and 14 the last line ends 96 below the top edge, which leaves the 20 at
            // the bottom of a card 116 high.
            y += lineHeight + 4;
        };
        line(texts_.month, spaced, Palette::primaryText().current(), m.height());
        line(texts_.day, day, Palette::primaryText().current(), d.height());
        line(texts_.weekday, weekday, Palette::secondaryText().current(), w.height());
    }

private:
    QuibbCalendarEventStore::DateTile texts_;
};

// Word wrap lets a long value grow downwards instead of widening the page.
MiniDesignLabel* text(const QString& value, TextStyle style, const DynamicColour& colour, QWidget* parent,
                      QFont::Weight weight = QFont::Normal)
{
    auto* label = new MiniDesignLabel(value, MiniDesignText::font(style, weight), colour, parent);
    label->setWordWrap(true);
    return label;
}

// Callers use layout() on the result without a null check, and render() casts it to QVBoxLayout,
// so flatColumn() must have installed such a layout.
QWidget* column(QWidget* parent, int spacing)
{
    auto* box = new QWidget(parent);
    flatColumn(box, spacing);
    return box;
}

MiniDesignAction* action(const QString& title, MiniDesignActionKind kind, std::function<void()> run, QWidget* parent)
{
    auto* button =
        new MiniDesignAction(title, std::nullopt, kind, false, std::nullopt, std::nullopt, std::move(run), parent);
    // The title doubles as the object name, so rewording a button also changes the name it is
    // found by.
    button->setObjectName(title);
    return button;
}

} // namespace

// screen is dereferenced in the initialiser list and must not be null. The page keeps references
// to the screen and its store, so both have to outlive it.
NativeQuibbCalendarDetail::NativeQuibbCalendarDetail(QuibbEventScreen* screen, QWidget* parent)
    : MiniAppPage(screen, parent), screen_(*screen), model_(screen->store())
{
    // Runs before the widgets exist and before the model is connected, so attach() must not lead
    // to a redraw. A model change made during it still shows, because the constructor ends with
    // render().
    screen->attach(this);
    setWindowTitle(QStringLiteral("Event"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer->addWidget(page_);
    loading_ = new MiniDesignLoading(QStringLiteral("Loading event"), 4, page_);
    notice_ = new MiniDesignNotice(
        QStringLiteral("Event unavailable"),
        QStringLiteral("It may have changed or been removed. Try again to read the latest version."),
        QStringLiteral("info.circle"), page_);
    retry_ = action(
        QStringLiteral("Try again"), MiniDesignActionKind::secondary, [this] { screen_.readAgain(); }, page_);
    // render() finds loading_ in this column and inserts the sections right after it, so loading_
    // must stay in the column and ahead of the notice.
    page_->column()->addWidget(loading_);
    page_->column()->addWidget(notice_);
    page_->column()->addWidget(retry_);
    page_->column()->addStretch();

    connect(&model_, &ChangeNotifier::changed, this, &NativeQuibbCalendarDetail::render);
    onReturnToApplication(this, [this] { screen_.readAgain(); });
    onRefreshKey(this, [this] { screen_.readAgain(); });
    render();
}

void NativeQuibbCalendarDetail::ask(Action which)
{
    screen_.ask(which);
}

// The states do not exclude one another: after an error with an event still in the model, the
// sections are drawn and the notice with its retry button follows below them.
void NativeQuibbCalendarDetail::render()
{
    loading_->setVisible(model_.showsLoading());
    notice_->setVisible(model_.error());
    retry_->setVisible(model_.error());
    // Null on the first call and whenever the last redraw had no event.
    if (sections_) {
        // Later: the button that asked for this redraw may be inside.
        sections_->hide();
        sections_->deleteLater();
        // Must be cleared before the early return below; otherwise the next redraw would call
        // hide() on a widget that has since been deleted.
        sections_ = nullptr;
    }
    const auto& event = model_.event();
    if (!event)
        return;
    sections_ = column(page_, 24);
    sections_->setObjectName(QStringLiteral("eventSections"));
    auto* layout = static_cast<QVBoxLayout*>(sections_->layout());
    layout->addWidget(new MiniAppSection(std::nullopt, eventSection(*event, sections_), sections_));
    // A missing list and an empty one both leave out the heading.
    if (event->attendees && !event->attendees->empty())
        layout->addWidget(
            new MiniAppSection(QStringLiteral("People"), peopleSection(*event->attendees, sections_), sections_));
    // The same test decides the actions further down: with replies by email this section appears
    // and "Reschedule" and "Cancel event" do not, and the other way round.
    if (model_.repliesByEmail())
        layout->addWidget(new MiniAppSection(QStringLiteral("Your response"), responseSection(sections_), sections_));
    layout->addWidget(new MiniAppSection(std::nullopt, actionsSection(sections_), sections_));
    // Above the notice, which stays last.
    page_->column()->insertWidget(page_->column()->indexOf(loading_) + 1, sections_);
}

// Builds the section from top to bottom. Title and time always appear; tile, timezone, location,
// recurrence, description and organizer take no space when the event lacks them.
QWidget* NativeQuibbCalendarDetail::eventSection(const QuibbCalendarEvent& event, QWidget* parent)
{
    QWidget* box = column(parent, 12);
    auto* layout = box->layout();
    if (const auto tile = model_.dateTile())
        layout->addWidget(new DateTile(*tile, box));
    auto* title = new MiniDesignLabel(event.displayTitle(), MiniDesignText::serifFont(TextStyle::largeTitle),
                                      Palette::primaryText(), box);
    title->setObjectName(QStringLiteral("eventTitle"));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    if (model_.cancelled())
        layout->addWidget(text(QStringLiteral("Cancelled"), TextStyle::body, Palette::secondaryText(), box));
    layout->addWidget(new MiniAppFact(QStringLiteral("When"), model_.when(), box));
    if (event.timezone)
        layout->addWidget(new MiniAppFact(QStringLiteral("Event timezone"), *event.timezone, box));
    if (event.location) {
        // The location becomes a button when the model can make a link of it and a plain fact
        // otherwise, so it is shown once in either case.
        if (const auto link = model_.locationLink()) {
            auto* button = new QPushButton(*event.location, box);
            setSymbolIcon(button, QStringLiteral("arrow.up.right"), Palette::accent(), 14);
            button->setObjectName(QStringLiteral("locationLink"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            // Copies the address into the handler, since link ends with this block while the
            // button lives on.
            connect(button, &QPushButton::clicked, this, [url = *link] { URLOpener::open(url); });
            layout->addWidget(button);
        } else {
            layout->addWidget(new MiniAppFact(QStringLiteral("Location"), *event.location, box));
        }
    }
    if (event.recurring()) {
        auto* recurring = new QWidget(box);
        auto* row = new QHBoxLayout(recurring);
        row->setContentsMargins(0, 0, 0, 0);
        auto* glyph = new QLabel(recurring);
        setSymbolPicture(glyph, QStringLiteral("repeat"), Palette::secondaryText(), 14, 16);
        row->addWidget(glyph);
        row->addWidget(text(QStringLiteral("Recurring event"), TextStyle::body, Palette::secondaryText(), recurring),
                       1);
        layout->addWidget(recurring);
        // An event can count as recurring without carrying a rule; then the label stands alone.
        // recurrence is tested first because it may be absent itself.
        if (event.recurrence && event.recurrence->rule)
            layout->addWidget(new MiniAppFootnote(*event.recurrence->rule, box));
    }
    if (event.description) {
        auto* description = text(*event.description, TextStyle::body, Palette::secondaryText(), box);
        description->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(description);
    }
    if (event.organizerEmail)
        layout->addWidget(new MiniAppFact(QStringLiteral("Organizer"), *event.organizerEmail, box));
    return box;
}

// Takes the display texts from the store's attendee(), so no wording is decided here. A person
// with an email gets three lines, name, email and reply; one without gets two.
QWidget* NativeQuibbCalendarDetail::peopleSection(const std::vector<QuibbCalendarEvent::Person>& people,
                                                  QWidget* parent)
{
    QWidget* box = column(parent, 12);
    for (const auto& person : people) {
        const auto shown = QuibbCalendarEventStore::attendee(person);
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("attendee"));
        auto* line = flatRow(row, 12);
        line->addWidget(new MiniDesignPerson(shown.initials, 40, std::nullopt, row), 0, Qt::AlignVCenter);
        QWidget* lines = column(row, 4);
        lines->layout()->addWidget(
            text(shown.primary, TextStyle::subheadline, Palette::primaryText(), lines, QFont::Medium));
        if (shown.email)
            lines->layout()->addWidget(text(*shown.email, TextStyle::caption, Palette::secondaryText(), lines));
        lines->layout()->addWidget(text(shown.reply, TextStyle::caption, Palette::secondaryText(), lines));
        // The text column takes the width left beside the picture, which gives long names room
        // before they wrap.
        line->addWidget(lines, 1);
        box->layout()->addWidget(row);
    }
    return box;
}

// Shows the current response and the three possible replies. A click does not change the response
// text; that follows when the model changes and the section is rebuilt.
QWidget* NativeQuibbCalendarDetail::responseSection(QWidget* parent)
{
    QWidget* box = column(parent, 12);
    auto* own = text(model_.response(), TextStyle::body, Palette::secondaryText(), box);
    own->setObjectName(QStringLiteral("ownResponse"));
    box->layout()->addWidget(own);
    const std::pair<const char*, Action> replies[] = {
        {"Accept", Action::accept}, {"Maybe", Action::maybe}, {"Decline", Action::decline}};
    // The init capture copies the action into the handler, so it does not depend on the loop
    // variable after the loop has ended.
    for (const auto& [title, which] : replies)
        box->layout()->addWidget(action(
            QString::fromLatin1(title), MiniDesignActionKind::secondary, [this, which = which] { ask(which); }, box));
    box->layout()->addWidget(
        new MiniAppFootnote(QStringLiteral("Only the organizer can change this event for everyone."), box));
    return box;
}

QWidget* NativeQuibbCalendarDetail::actionsSection(QWidget* parent)
{
    QWidget* box = column(parent, 12);
    // The button is built with the assistant's name as it is now; a redraw reads it again.
    box->layout()->addWidget(new AskQuibbButton(
        screen_.assistantName(), std::nullopt, [this] { ask(Action::ask); }, box));
    // Offered just when the event is not answered by email. Like the replies, both buttons hand
    // the screen an action and leave the event and this page as they are, the destructive style
    // included.
    if (!model_.repliesByEmail()) {
        box->layout()->addWidget(action(
            QStringLiteral("Reschedule"), MiniDesignActionKind::secondary, [this] { ask(Action::reschedule); }, box));
        box->layout()->addWidget(action(
            QStringLiteral("Cancel event"), MiniDesignActionKind::destructive, [this] { ask(Action::cancel); }, box));
    }
    box->layout()->addWidget(new MiniAppFootnote(
        QStringLiteral("Actions open an unsent chat draft. Review and send your request to make changes. "
                       "A saved event does not establish invitation delivery."),
        box));
    return box;
}

} // namespace tessary
