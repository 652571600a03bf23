/*
 * Shows the Granola meetings as a searchable list, and one meeting as a page with three tabs. In
 * both, input goes to the store or the screen, the store announces a change, and render sets the
 * widgets from the store. On the meeting page the header and the two note tabs are rebuilt only
 * for new data, while the transcript grows page by page. checkLoadMore asks for its next page, but
 * waits until the text handed over by renderTranscript is laid out and the row beneath it has
 * scrolled into view.
 */
#include "Tessary/features/notes/ui/NativeGranolaView.h"

#include "Tessary/features/notes/NotesSession.h"
#include "Tessary/features/notes/ui/NotesBlocks.h"
#include "Tessary/features/notes/ui/NotesRows.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReaderText.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The label is shown; the tag becomes the button's object name and is compared with the store's
// tab, so a changed tag must also change in tabContent and render.
const std::pair<const char*, const char*> granolaTabs[] = {
    {"Notes", "enhanced"}, {"Private", "private"}, {"Transcript", "transcript"}};

// The transcript as shown: a run of 1,000 characters without a line break is continued on the
// next line, so a hostile page never becomes one line of millions of characters to lay out.
QString shownTranscript(QStringView text)
{
    constexpr qsizetype longest = 1000;
    QString out;
    out.reserve(text.size() + text.size() / longest);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            run = 0;
        } else if (++run > longest && !c.isLowSurrogate()) {
            // The character that overflows opens the new line and counts as its first, so 2,500
            // unbroken characters come out as lines of 1,000, 1,000 and 500. No break goes in
            // front of a low surrogate, which would split its pair; the break then waits for the
            // next character and the line holds 1,001.
            out += u'\n';
            run = 1;
        }
        out += c;
    }
    return out;
}

} // namespace

// ---- rows ----

GranolaMeetingRows::GranolaMeetingRows(const GranolaMeetingsStore& model, QObject* parent)
    : ListRows(parent), model_(model)
{
    // Rows are taken over before the signal is connected, so later changes apply to a count that
    // already matches the store's list.
    adoptRows(int(model_.visible().size()));
    connect(&model_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
}

int GranolaMeetingRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : followedCount();
}

// Visible rows hold indexes into the full list of meetings: with a visible list of 0 and 3, row 1
// is meeting 3. The row is tested against the count the views were told and against the store's
// present list, as these are separate counts; a row outside either, or a store without data, gives
// null.
const NativeGranolaMeeting* GranolaMeetingRows::meeting(int row) const
{
    const std::vector<int>& shown = model_.visible();
    if (row < 0 || row >= followedCount() || size_t(row) >= shown.size() || !model_.data())
        return nullptr;
    return &model_.data()->meetings[size_t(shown[size_t(row)])];
}

QVariant GranolaMeetingRows::data(const QModelIndex& index, int role) const
{
    const NativeGranolaMeeting* m = meeting(index.row());
    if (!m)
        return {};
    switch (role) {
    case NotesRow::kindRole: return int(NotesRow::Kind::meeting);
    case Qt::DisplayRole: return GranolaMeetingsStore::title(*m);
    case NotesRow::linesRole: {
        QStringList lines{GranolaMeetingsStore::dateLine(m->date, m->date_label)};
        if (const QString people = GranolaMeetingsStore::attendeeSummary(m->attendees); !people.isEmpty())
            lines << people;
        return lines;
    }
    case Qt::AccessibleTextRole:
        return GranolaMeetingsStore::title(*m) + QStringLiteral(", ")
               + GranolaMeetingsStore::dateLine(m->date, m->date_label);
    default: return {};
    }
}

// ---- meetings ----

NativeGranolaView::NativeGranolaView(GranolaMeetingsScreen& screen, QWidget* parent)
    : NotesListPage(screen, parent), screen_(screen), model_(&screen.model()),
      rows_(new GranolaMeetingRows(*model_, this))
{
    QVBoxLayout* layout = addSearch(QStringLiteral("Search returned meetings"));
    connect(search_, &QLineEdit::textChanged, model_, &GranolaMeetingsStore::setQuery);
    addNotice(layout, QStringLiteral("Granola"), [this] { openManage(); });

    header_ = new QWidget(this);
    auto* headerLayout = paddedColumn(header_, {20, 8, 20, 8}, 18);
    headerLayout->addWidget(notesLabel(
        QStringLiteral("My notes"), MiniDesignText::serifFont(TextStyle::largeTitle, QFont::Medium), false, header_));
    chip_ = new NotesChip(QStringLiteral("Last 7 days"), Palette::primaryText(), true, header_);
    chip_->setAccessibleDescription(QStringLiteral("Filter the returned meetings to the last seven days"));
    connect(chip_, &QAbstractButton::toggled, model_, &GranolaMeetingsStore::setRecent);
    headerLayout->addWidget(chip_, 0, Qt::AlignLeft);
    preview_ = notesLabel(QStringLiteral("Fictional preview"), MiniDesignText::font(TextStyle::caption), true, header_);
    coverage_ = notesLabel(QString(), MiniDesignText::font(TextStyle::caption), true, header_);
    headerLayout->addWidget(preview_);
    headerLayout->addWidget(coverage_);
    layout->addWidget(header_);

    layout = addList(QStringLiteral("Meetings"), rows_, nullptr, [this](int row) { open(row); });
    empty_ = new MiniDesignEmpty(QStringLiteral("text.book.closed"), QStringLiteral("No meetings returned"),
                                 QStringLiteral("Try another search or date filter."), std::nullopt, notesTitle3Font(),
                                 this);
    layout->addWidget(empty_);
    addLoadStates(layout, QStringLiteral("Loading meeting notes"), QStringLiteral("Refreshing meeting notes…"),
                  QStringLiteral("Couldn’t load"), [this] { screen_.retry(); });

    connect(addBarButton(QStringLiteral("Manage Granola")), &QToolButton::clicked, this, [this] { openManage(); });
    connect(model_, &ChangeNotifier::changed, this, &NativeGranolaView::render);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, &screen_, &GranolaMeetingsScreen::retry);
    // The store may have loaded before this page existed, and then no change signal would come to
    // fill it.
    render();
}

void NativeGranolaView::open(int row)
{
    if (const NativeGranolaMeeting* meeting = rows_->meeting(row))
        screen_.openMeeting(meeting->id);
}

void NativeGranolaView::render()
{
    const bool lost = model_->showsNotice();
    notice_->show(lost ? std::optional(model_->connection()->status) : std::nullopt);
    const auto& data = model_->data();
    // A connection notice takes the place of header and list even if meetings were loaded before.
    const bool content = !lost && data.has_value();
    header_->setVisible(content);
    chip_->setSelected(model_->recent());
    if (data) {
        preview_->setVisible(data->preview.value_or(false));
        coverage_->setText(data->coverage);
    }
    // The search field is a single line, so the newline keeps the filter's mark apart from the
    // query: a search for budget gives “budget”, and with the filter on “budget”, a newline and
    // “recent”.
    list_->showing(model_->query() + (model_->recent() ? QStringLiteral("\nrecent") : QString()));
    list_->setVisible(content && rows_->rowCount() > 0);
    const bool loading = model_->loading();
    // The empty state waits for loading to end, so an empty list during a load isn't presented as
    // the result.
    empty_->setVisible(content && rows_->rowCount() == 0 && !loading);
    showLoad(loading, data.has_value(), model_->error());
    reportOutcome(model_->outcome());
}

// ---- one meeting ----

NativeGranolaDetailView::NativeGranolaDetailView(GranolaMeetingScreen& screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, &screen, parent), screen_(screen), session_(screen.session()),
      model_(&screen.model()), manage_(this)
{
    QVBoxLayout* column = this->column();

    notice_ = new NotesNoticeHolder(
        QStringLiteral("Granola"), [this] { openManage(); }, this);
    column->addWidget(notice_);
    meeting_ = new QWidget(this);
    auto* meetingLayout = flatColumn(meeting_, 28);
    auto* headerHolder = new QWidget(meeting_);
    // This holder stays for the page's whole life, so buildMeeting can swap the header inside it
    // without moving the tabs below.
    headerLayout_ = new QVBoxLayout(headerHolder);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    meetingLayout->addWidget(headerHolder);

    auto* tabBar = new QWidget(meeting_);
    tabBar->setAccessibleName(QStringLiteral("Meeting content"));
    auto* tabLayout = flatRow(tabBar, 8);
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    for (const auto& [label, tag] : granolaTabs) {
        auto* chip = new NotesChip(QString::fromLatin1(label), Palette::accent(), false, tabBar);
        chip->setObjectName(QString::fromLatin1(tag));
        tabs_->addButton(chip);
        tabLayout->addWidget(chip);
    }
    tabLayout->addStretch(1);
    // buttonClicked comes from a click and not from setChecked, so render can check a button
    // without setting the tab again.
    connect(tabs_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { model_->setTab(button->objectName()); });
    meetingLayout->addWidget(tabBar);

    notesTab_ = new QWidget(meeting_);
    new QVBoxLayout(notesTab_);
    notesTab_->layout()->setContentsMargins(0, 0, 0, 0);
    privateTab_ = new QWidget(meeting_);
    new QVBoxLayout(privateTab_);
    privateTab_->layout()->setContentsMargins(0, 0, 0, 0);
    meetingLayout->addWidget(notesTab_);
    meetingLayout->addWidget(privateTab_);

    transcriptTab_ = new QWidget(meeting_);
    auto* transcriptLayout = flatColumn(transcriptTab_, 16);
    // The transcript reads in the page's own scroll, laid out off the window's thread; the load-more
    // row under it comes into view only once the text is read to its end.
    transcriptText_ = new MiniAppReaderText(0, 0, QWIDGETSIZE_MAX, transcriptTab_);
    transcriptText_->setAccessibleName(QStringLiteral("Transcript"));
    transcriptText_->setFont(MiniDesignText::font(TextStyle::body));
    makeSeeThroughText(transcriptText_);
    connect(transcriptText_, &MiniAppReaderText::contentReady, this, [this] {
        laidOutLength_ = pendingLength_;
        // Queued so the row is measured after this signal has returned and pending layout work has
        // had a chance to run.
        QMetaObject::invokeMethod(this, &NativeGranolaDetailView::checkLoadMore, Qt::QueuedConnection);
    });
    transcriptEmpty_ = notesLabel(QStringLiteral("No transcript returned for this meeting."),
                                  MiniDesignText::font(TextStyle::body), false, transcriptTab_);
    limited_ = new MiniAppFootnote(QStringLiteral("Only part of this transcript is available in this reader."),
                                   transcriptTab_);
    transcriptProgress_ = new NotesProgressRow(QStringLiteral("Loading more transcript…"), transcriptTab_);
    transcriptSkeleton_ = new MiniDesignLoading(QStringLiteral("Loading transcript"), 4, transcriptTab_);
    transcriptError_ = notesLabel(QString(), MiniDesignText::font(TextStyle::body), true, transcriptTab_);
    retryTranscript_ = new MiniDesignAction(
        QStringLiteral("Try transcript again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { screen_.retryTranscript(); }, transcriptTab_);
    loadMore_ = new NotesProgressRow(QStringLiteral("Loading more transcript…"), transcriptTab_);
    // This is the order down the tab. The load-more row has to stay under the text, since
    // checkLoadMore compares its position with the text's bottom edge.
    for (QWidget* w : {static_cast<QWidget*>(transcriptText_), static_cast<QWidget*>(transcriptEmpty_),
                       static_cast<QWidget*>(limited_), transcriptProgress_, static_cast<QWidget*>(transcriptSkeleton_),
                       static_cast<QWidget*>(transcriptError_), static_cast<QWidget*>(retryTranscript_), loadMore_})
        transcriptLayout->addWidget(w);
    meetingLayout->addWidget(transcriptTab_);
    column->addWidget(meeting_);

    skeleton_ = new MiniDesignLoading(QStringLiteral("Loading meeting"), 4, this);
    column->addWidget(skeleton_);
    errorBlock_ = new QWidget(this);
    auto* errorLayout = new QVBoxLayout(errorBlock_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorText_ = notesLabel(QString(), MiniDesignText::font(TextStyle::body), true, errorBlock_);
    auto* retry = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { screen_.retry(); }, errorBlock_);
    errorLayout->addWidget(errorText_);
    errorLayout->addWidget(retry, 0, Qt::AlignLeft);
    column->addWidget(errorBlock_);
    column->addStretch(1);

    connect(model_, &ChangeNotifier::changed, this, &NativeGranolaDetailView::render);
    // A sheet raised for the former account must not stay over the page of the new one, so both
    // the flag and the sheet itself are dropped.
    connect(&screen_, &NotesScreen::accountChanged, this, [this] {
        manage_.set(false);
        if (MiniAppPageStack* stack = MiniAppPageStack::of(this); stack && stack->sheet())
            stack->dropSheet();
    });
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &NativeGranolaDetailView::checkLoadMore);
    // The page settles into the transcript's new height after the text arrives.
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &NativeGranolaDetailView::checkLoadMore);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, &screen_, &GranolaMeetingScreen::retry);
    render();
}

QAbstractButton* NativeGranolaDetailView::tabButton(const QString& tag) const
{
    for (QAbstractButton* b : tabs_->buttons())
        if (b->objectName() == tag)
            return b;
    return nullptr;
}

// A tag other than transcript and private leads to the notes tab, the same choice render makes for
// visibility.
QWidget* NativeGranolaDetailView::tabContent(const QString& tag) const
{
    if (tag == u"transcript")
        return transcriptTab_;
    return tag == u"private" ? privateTab_ : notesTab_;
}

void NativeGranolaDetailView::openManage()
{
    if (presentConnectionSheet(this, manage_, QStringLiteral("granola"), [this] { manage_.set(false); }))
        screen_.sheetShown();
}

// Throws away the header and both note texts and builds them again from the store's data, or
// leaves them empty if there is none. render calls it only for new data, because a rebuild folds
// the attendee list and drops any text selection in the header.
void NativeGranolaDetailView::buildMeeting()
{
    if (headerContent_) {
        // deleteLater keeps the widget until control is back in the event loop, so it is hidden
        // first to leave the screen at once.
        headerContent_->hide();
        headerContent_->deleteLater();
        headerContent_ = nullptr;
    }
    // These three were children of the old header. Cleared here, the accessors give null instead
    // of a pointer to a deleted widget when there is no data or the new meeting has no attendees.
    ask_ = nullptr;
    attendees_ = nullptr;
    attendeesToggle_ = nullptr;
    // Emptied before the test for data, so the notes of a former meeting don't stay when the data
    // is gone.
    for (QWidget* tab : {notesTab_, privateTab_})
        emptyLayout(tab->layout());
    const auto& data = model_->data();
    if (!data)
        return;
    headerContent_ = new QWidget(meeting_);
    auto* header = flatColumn(headerContent_, 16);
    auto* title =
        notesLabel(data->title, MiniDesignText::serifFont(TextStyle::largeTitle, QFont::Medium), false, headerContent_);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(title);
    header->addWidget(notesLabel(model_->dateText(), MiniDesignText::font(TextStyle::body), true, headerContent_));
    if (!data->attendees.empty()) {
        attendeesToggle_ = new QToolButton(headerContent_);
        attendeesToggle_->setText(QStringLiteral("Attendees"));
        attendeesToggle_->setCheckable(true);
        attendeesToggle_->setAutoRaise(true);
        attendeesToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        attendeesToggle_->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::Medium));
        attendeesToggle_->setMinimumHeight(32);
        setPaletteColour(attendeesToggle_, QPalette::ButtonText, Palette::primaryText());
        setSymbolIcon(attendeesToggle_, QStringLiteral("chevron.right"), Palette::secondaryText(), 11);
        QStringList names;
        for (const QString& entry : data->attendees)
            names << entry;
        attendees_ = notesLabel(names.join(u'\n'), MiniDesignText::font(TextStyle::body), false, headerContent_);
        attendees_->setVisible(false);
        connect(attendeesToggle_, &QToolButton::toggled, this, [this](bool open) {
            attendees_->setVisible(open);
            setSymbolIcon(attendeesToggle_, open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                          Palette::secondaryText(), 11);
        });
        header->addWidget(attendeesToggle_, 0, Qt::AlignLeft);
        header->addWidget(attendees_);
    }
    ask_ = new AskQuibbButton(
        session_.assistantName(), std::nullopt,
        [this] {
            if (model_->data())
                session_.ask(model_->handoff());
        },
        headerContent_);
    // The button is both the receiver and the captured pointer, so the connection ends with it and
    // doesn't reach through ask_ to a later button.
    connect(&session_, &MiniAppSession::assistantNameChanged, ask_,
            [this, ask = ask_] { ask->setAssistantName(session_.assistantName()); });
    header->addWidget(ask_, 0, Qt::AlignLeft);
    headerLayout_->addWidget(headerContent_);

    // A missing value gets the sentence; an empty string counts as present and is passed on as it
    // is.
    notesTab_->layout()->addWidget(new NativeSafeNoteText(
        data->enhanced_notes.value_or(QStringLiteral("No enhanced notes returned for this meeting.")), notesTab_));
    // When the field is false the explanation is shown even if private notes came along.
    if (data->private_notes_supported == false)
        privateTab_->layout()->addWidget(
            notesLabel(QStringLiteral("Separate private notes aren’t available in this reader."),
                       MiniDesignText::font(TextStyle::body), true, privateTab_));
    else
        privateTab_->layout()->addWidget(new NativeSafeNoteText(
            data->private_notes.value_or(QStringLiteral("No private notes returned for this meeting.")), privateTab_));
}

void NativeGranolaDetailView::renderTranscript()
{
    const NativeGranolaTranscriptStore& store = model_->transcript();
    const auto& text = store.text();
    const qsizetype length = text ? text->size() : 0;
    // The text is handed over only when its epoch or length differs, so it isn't laid out anew on
    // each render. Another text of the same length is noticed only through a new epoch. The length
    // starts at -1, so even a missing text, counted as 0, is handed over once.
    if (store.textEpoch() != shownEpoch_ || length != pendingLength_) {
        shownEpoch_ = store.textEpoch();
        // The store's own length is kept, without the breaks shownTranscript adds, because
        // checkLoadMore compares it with the store's text: 2,500 unbroken characters count as
        // 2,500 though 2,502 are shown.
        pendingLength_ = length;
        const QString shown = text ? shownTranscript(*text) : QString();
        const QFont body = MiniDesignText::font(TextStyle::body);
        // The builder runs off the window's thread, so it works on a copied string and a font
        // fetched beforehand and touches neither store nor widgets.
        transcriptText_->setContent([shown, body](QTextDocument& document, const ReaderDeadline&, ReaderBuild&) {
            document.setDefaultFont(body);
            QTextCursor(&document).insertText(shown);
        });
    }
    // No text and an empty text are different states. While loading, no text shows the skeleton
    // and existing text the progress row; a text that is present but empty shows the “No
    // transcript” line.
    transcriptText_->setVisible(text && !text->isEmpty());
    transcriptEmpty_->setVisible(text && text->isEmpty());
    limited_->setVisible(store.limited());
    transcriptProgress_->setVisible(store.loading() && text);
    transcriptSkeleton_->setVisible(store.loading() && !text);
    transcriptError_->setVisible(store.error().has_value());
    transcriptError_->setText(store.error().value_or(QString()));
    retryTranscript_->setVisible(store.error().has_value());
    retryTranscript_->setEnabled(!store.loading());
    // An error hides this row, and checkLoadMore does nothing while it is hidden, so after a
    // failure scrolling asks for nothing and the retry button takes over.
    loadMore_->setVisible(!store.error() && store.nextOffset());
}

void NativeGranolaDetailView::render()
{
    // Only the transcript's store is asked about reconnecting, yet a yes hides the whole meeting,
    // skeleton and error block.
    const bool reconnect = model_->transcript().needsReconnect();
    notice_->show(reconnect ? std::optional(QStringLiteral("reconnect_required")) : std::nullopt);
    const auto& data = model_->data();
    // New data can lie at the same address, so the revision is compared too. built_ serves only
    // this comparison and isn't dereferenced.
    if (built_ != (data ? &*data : nullptr) || builtRevision_ != model_->dataRevision()) {
        buildMeeting();
        built_ = data ? &*data : nullptr;
        builtRevision_ = model_->dataRevision();
    }
    meeting_->setVisible(!reconnect && data);
    skeleton_->setVisible(!reconnect && !data && !model_->error());
    // An error with data present appears below the meeting, which stays visible; the skeleton
    // needs both data and error to be absent.
    errorBlock_->setVisible(model_->error() && !reconnect);
    errorText_->setText(model_->error().value_or(QString()));
    const QString& tab = model_->tab();
    if (QAbstractButton* b = tabButton(tab); b && !b->isChecked())
        b->setChecked(true);
    for (QAbstractButton* b : tabs_->buttons())
        if (auto* chip = qobject_cast<NotesChip*>(b))
            chip->setSelected(b->objectName() == tab);
    notesTab_->setVisible(tab != u"private" && tab != u"transcript");
    privateTab_->setVisible(tab == u"private");
    transcriptTab_->setVisible(tab == u"transcript");
    renderTranscript();
    // The visibilities set above reach the layout later, so the check is queued instead of
    // measuring old positions here.
    QMetaObject::invokeMethod(this, &NativeGranolaDetailView::checkLoadMore, Qt::QueuedConnection);
}

void NativeGranolaDetailView::checkLoadMore()
{
    // isVisible is also false when a parent is hidden, so a transcript behind another tab or on a
    // hidden page asks for nothing.
    if (!loadMore_->isVisible() || !transcriptTab_->isVisible())
        return;
    // The row counts as in view once a tenth of it shows in the page, under the whole text so far.
    const auto& text = model_->transcript().text();
    // Not while the page still places the row where a shorter text left it.
    if (laidOutLength_ != (text ? text->size() : 0) || transcriptText_->height() != transcriptText_->displayHeight()
        || (transcriptText_->isVisible() && loadMore_->y() < transcriptText_->geometry().bottom()))
        return;
    QWidget* viewport = scrollArea()->viewport();
    const QRect row(loadMore_->mapTo(viewport, QPoint(0, 0)), loadMore_->size());
    const QRect shown = row.intersected(viewport->rect());
    // Whole numbers avoid rounding: a row 40 high needs 4 visible pixels, as 4 × 10 reaches 40 and
    // 3 × 10 does not. A height of 0 is excluded, since 0 ≥ 0 would pass. Nothing here remembers
    // having asked, so the next scroll can call moreShown again for the same row.
    if (row.height() > 0 && shown.height() * 10 >= row.height())
        screen_.moreShown();
}

} // namespace tessary
