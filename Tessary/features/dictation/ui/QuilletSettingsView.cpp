/*
 * Builds the dictation settings pages: a root page of rows, the recent dictations, the choice and
 * editing of writing styles, and the privacy text. A destination is turned into a page at the end
 * of the code, and rows push further destinations onto the navigation stack around them. The pages
 * share one QuilletModel: clicks write to it, and its changed signal makes the history, style and
 * privacy pages redraw from its state, while the root page refreshes one subtitle. Redrawing
 * replaces the widgets, so buttons are looked up by object name instead of being kept. A null
 * model is allowed and leaves the history and style pages empty.
 */
#include "Tessary/features/dictation/ui/QuilletSettingsView.h"

#include "Tessary/features/dictation/ui/DictationLayouts.h"
#include "Tessary/features/dictation/DesktopGlobalDictation.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/features/dictation/ui/DesktopGlobalDictationSettings.h"
#include "Tessary/features/dictation/ui/QuilletTryStylesView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

// Shown on the privacy page whether or not consent is given; it holds UTF-8 text, so it is read
// with fromUtf8.
constexpr const char* consentText = "Quibb sends your dictation audio, text, and personal vocabulary to Tessary and "
                                    "OpenAI to transcribe speech and apply writing styles.";

// Empties a page's column; the old widgets leave the tree at once so nothing finds them again.
void clear(MiniAppDetailPage* page)
{
    emptyLayout(page->column());
}

// Wrapping is switched on so that long sentences and whole dictations take more lines instead of
// widening the page.
MiniDesignLabel* bodyText(const QString& value, const DynamicColour& colour = Palette::primaryText())
{
    auto* label = new MiniDesignLabel(value, MiniDesignText::font(TextStyle::body), colour);
    label->setWordWrap(true);
    return label;
}

// Stacks the widgets in the order given. Adding them to the layout makes the returned box their
// parent, so they live and die with it; the box itself has no parent until the caller places it.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* box = new QWidget;
    auto* layout = flatColumn(box, spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return box;
}

// Looks up the stack from the widget at the moment of the click, not at construction, when the
// page may not yet be inside one. With no stack around it the click does nothing.
void push(const QWidget* from, SettingsDestination destination)
{
    if (NavigationStack* stack = NavigationStack::of(from))
        stack->push(destination);
}

// The row is found by its identifier and announced by what it says.
KitRowButton* navigationRow(const QString& identifier, const QString& title, MiniDesignRow* label)
{
    auto* row = new KitRowButton(label);
    row->setObjectName(identifier);
    row->setAccessibleName(title);
    return row;
}

} // namespace

// ---- dictation settings ----

QuilletSettingsView::QuilletSettingsView(QuilletModel* model, DesktopGlobalDictation* dictation, QWidget* parent)
    : QWidget(parent), model_(model)
{
    // The page is built once here. Later model changes touch only the writing style subtitle, so
    // the shortcut controls and rows stay in place.
    setObjectName(QStringLiteral("quillet.settings"));
    MiniAppDetailPage* page = fillWithPage(this, QStringLiteral("Dictation"), MiniDesignPageLayout::form);
    page->column()->setSpacing(24);
    page->column()->addWidget(new DesktopGlobalDictationSettings(model, dictation));

    auto* rows = new QWidget;
    auto* rowsLayout = flatColumn(rows, 0);
    // One line of the navigation table: the object name, the visible title, an optional second
    // line, the icon and the page to open. An empty subtitle is passed on as it is.
    struct Row {
        const char* identifier;
        const char* title;
        QString subtitle;
        const char* symbol;
        SettingsDestination destination;
    };
    const Row table[] = {
        {"quillet.recents", "Recent Dictations", QStringLiteral("Saved on this device"), "clock",
         SettingsDestination::quilletRecents},
        {"quillet.styles", "Writing Style", writingStyleSubtitle(), "textformat",
         SettingsDestination::quilletWritingStyle},
        {"quillet.vocabulary", "Vocabulary", QStringLiteral("Names and words you use"), "text.book.closed",
         SettingsDestination::vocabulary},
        {"quillet.help", "Privacy & Help", QString(), "questionmark.circle", SettingsDestination::quilletHelp},
    };
    bool first = true;
    for (const Row& r : table) {
        // The divider goes before each row but the first, so the four rows get three dividers and
        // none at the outer edges.
        if (!first)
            rowsLayout->addWidget(kitDivider());
        first = false;
        const QString title = QString::fromUtf8(r.title);
        auto* label = new MiniDesignRow(title, r.subtitle, QString::fromLatin1(r.symbol));
        // Remembers the one subtitle that depends on the model, so that the changed handler below
        // can rewrite it without building the rows again.
        if (r.destination == SettingsDestination::quilletWritingStyle)
            styleSubtitle_ = label->subtitleView();
        KitRowButton* row = navigationRow(QString::fromLatin1(r.identifier), title, label);
        // The table is local to the constructor, so the click handler needs its own copy of the
        // destination and must not hold a reference to the row.
        const SettingsDestination destination = r.destination;
        connect(row, &QAbstractButton::clicked, this, [this, destination] { push(this, destination); });
        rowsLayout->addWidget(row);
    }
    page->column()->addWidget(new MiniDesignSection(QStringLiteral("Dictation"), rows));
    page->column()->addStretch();

    if (model_) {
        // Passing this as the context ends the connection with the page, so a model that outlives
        // it does not call into a deleted view.
        connect(model_, &QuilletModel::changed, this, [this] {
            if (styleSubtitle_)
                styleSubtitle_->setText(writingStyleSubtitle());
        });
    }
}

// Searches all descendants by object name, so it takes the identifiers of the table, such as
// "quillet.recents", and returns null for an unknown one.
QAbstractButton* QuilletSettingsView::row(const QString& identifier) const
{
    return findChild<QAbstractButton*>(identifier);
}

// Without a model the subtitle falls back to the title of the original style.
QString QuilletSettingsView::writingStyleSubtitle() const
{
    return model_ ? model_->defaultStyle().title() : DictationStyle::original().title();
}

// ---- recent dictations ----

QuilletRecentsView::QuilletRecentsView(QuilletModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    page_ = fillWithPage(this, QStringLiteral("Recent Dictations"), MiniDesignPageLayout::reader);
    // Each model change redraws the whole list; the call after it makes the first drawing, since
    // no signal arrives for history that is already there.
    if (model_)
        connect(model_, &QuilletModel::changed, this, &QuilletRecentsView::rebuild);
    rebuild();
}

// The template names the fields, not their order: short month, day, hour and minutes. The locale
// arranges them, and "j" lets it choose between a 12-hour and a 24-hour clock. The time is shown
// in the system time zone.
QString QuilletRecentsView::dateText(const QDateTime& date, const QLocale& locale)
{
    return formatDateTemplate(date, u"MMMdjmm", QTimeZone::systemTimeZone(), locale);
}

// The name must be spelled exactly as rebuild() sets it: the prefix, then the id in upper case
// without braces. The result is null once the entry has gone, and a pointer kept across a rebuild
// no longer refers to a button on the page.
QAbstractButton* QuilletRecentsView::copyButton(const QUuid& id) const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("quillet.copy.")
                                              + id.toString(QUuid::WithoutBraces).toUpper());
}

QAbstractButton* QuilletRecentsView::deleteButton(const QUuid& id) const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("quillet.delete.")
                                              + id.toString(QUuid::WithoutBraces).toUpper());
}

// Null while the history is empty, because the action is built only below a list that has entries.
QAbstractButton* QuilletRecentsView::clearAllButton() const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("quillet.clear"));
}

// Both single deletion and Clear All come through here and share confirmation_. The work is handed
// over as a function, to be run on confirmation.
void QuilletRecentsView::confirm(const QString& title, const QString& action, std::function<void()> run)
{
    confirmDestructive(this, confirmation_, title, action, std::move(run));
}

// Redraws everything from the model's current history. The only state kept between drawings is
// copied_, the id of the entry whose button reads "Copied".
void QuilletRecentsView::rebuild()
{
    clear(page_);
    if (!model_)
        return;
    const std::vector<QuilletHistoryEntry>& history = model_->history();
    // Forgets the copied mark once its entry has left the history, so the id does not linger after
    // a deletion.
    if (copied_ && std::none_of(history.begin(), history.end(), [&](const auto& e) { return e.id == *copied_; }))
        copied_.reset();
    // An empty history shows just the placeholder and returns early, leaving out Clear All and the
    // note on how many dictations are kept.
    if (history.empty()) {
        page_->column()->addWidget(new MiniDesignEmpty(
            QStringLiteral("waveform"), QStringLiteral("No dictations yet"),
            QStringLiteral("Your completed dictations will appear here so you can copy them later."), std::nullopt,
            MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold)));
        page_->column()->addStretch();
        return;
    }
    // Confirmed actions run later than the click that asked for them, so they hold the model
    // weakly and test it again before use.
    QPointer<QuilletModel> model = model_;
    for (const QuilletHistoryEntry& entry : history) {
        // Must match the spelling used by copyButton() and deleteButton(), or those lookups find
        // nothing.
        const QString id = entry.id.toString(QUuid::WithoutBraces).toUpper();
        auto* date = new MiniDesignLabel(dateText(entry.date.toDateTime()), MiniDesignText::font(TextStyle::caption),
                                         Palette::secondaryText());
        MiniDesignLabel* text = bodyText(entry.text);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* buttons = new QWidget;
        buttons->setMinimumHeight(44);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        // copied_ is optional; when it is empty it equals no id, so each button reads "Copy". At
        // most one entry can match.
        auto* copy = new QPushButton(copied_ == entry.id ? QStringLiteral("Copied") : QStringLiteral("Copy"));
        setSymbolIcon(copy, QStringLiteral("doc.on.doc"), Palette::kitInk(), 15);
        copy->setObjectName(QStringLiteral("quillet.copy.") + id);
        copy->setFlat(true);
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        setSymbolIcon(remove, QStringLiteral("trash"), Palette::systemRed(), 15);
        remove->setObjectName(QStringLiteral("quillet.delete.") + id);
        remove->setFlat(true);
        row->addWidget(copy);
        row->addStretch();
        row->addWidget(remove);
        // The handlers outlive this loop and the history may change under them, so they take
        // copies of the id and text, not a reference to the entry.
        const QUuid entryID = entry.id;
        const QString entryText = entry.text;
        connect(copy, &QPushButton::clicked, this, [this, entryID, entryText] {
            QGuiApplication::clipboard()->setText(entryText);
            copied_ = entryID;
            // The redraw moves the mark: if A was copied before and B is copied now, A's button
            // returns to "Copy" and B's reads "Copied".
            rebuild();
        });
        connect(remove, &QPushButton::clicked, this, [this, model, entryID] {
            confirm(QStringLiteral("Delete this dictation from this device?"), QStringLiteral("Delete"),
                    [model, entryID] {
                        if (model)
                            model->deleteHistory({entryID});
                    });
        });
        page_->column()->addWidget(column({date, text, buttons}, 12));
        page_->column()->addWidget(kitDivider());
    }
    auto* clearAll = new MiniDesignAction(QStringLiteral("Clear All"), std::nullopt, MiniDesignActionKind::destructive,
                                          false, std::nullopt, std::nullopt, [this, model] {
                                              confirm(QStringLiteral("Clear recent dictations from this device?"),
                                                      QStringLiteral("Clear All"), [model] {
                                                          if (!model)
                                                              return;
                                                          // The ids are collected after the user confirms, not
                                                          // when the button is built, so a dictation that
                                                          // arrives while the question is open is cleared too.
                                                          std::set<QUuid> all;
                                                          for (const auto& e : model->history())
                                                              all.insert(e.id);
                                                          model->deleteHistory(all);
                                                      });
                                          });
    clearAll->setObjectName(QStringLiteral("quillet.clear"));
    page_->column()->addWidget(clearAll);
    page_->column()->addWidget(new MiniDesignFooter(
        QStringLiteral("The latest 30 dictations are kept on this device. They aren’t added to Quibb chat or synced to "
                       "your other devices."),
        false));
    page_->column()->addStretch();
}

// ---- writing style ----

QuilletWritingStyleView::QuilletWritingStyleView(QuilletModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    page_ = fillWithPage(this, QStringLiteral("Writing Style"), MiniDesignPageLayout::form);
    // Saving, deleting or choosing a style elsewhere reaches this page through the changed signal,
    // so the editor does not have to report back to it.
    if (model_)
        connect(model_, &QuilletModel::changed, this, &QuilletWritingStyleView::rebuild);
    rebuild();
}

// Takes the style's own id. The edit button has a longer prefix, so the two buttons on one line
// have different names.
QAbstractButton* QuilletWritingStyleView::styleButton(const QString& id) const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("style.") + id);
}

// Null for built-in styles, since rebuild() gives an edit button to custom ones alone.
QAbstractButton* QuilletWritingStyleView::editButton(const QString& id) const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("style.edit.") + id);
}

QAbstractButton* QuilletWritingStyleView::addButton() const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("style.add"));
}

QAbstractButton* QuilletWritingStyleView::tryStylesRow() const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("style.try"));
}

// Used both for editing and for adding; the editor tells the two apart by whether the model
// already holds the style's id. While one editor is open, further requests are ignored.
void QuilletWritingStyleView::openEditor(const DictationStyle& style)
{
    if (editor_ || !model_)
        return;
    editor_ = new QuilletCustomStyleEditor(style, model_, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, by the editor or the user: the next row opens a new one.
    connect(editor_, &QDialog::finished, this, [this] { editor_ = nullptr; });
    // open() shows the dialog as window-modal and returns at once, so results come through signals
    // and not from this call.
    editor_->open();
}

void QuilletWritingStyleView::rebuild()
{
    clear(page_);
    if (!model_)
        return;
    // Built-in styles come first and the user's own follow, in the order the model holds them.
    std::vector<DictationStyle> styles = DictationStyle::allCases();
    styles.insert(styles.end(), model_->customStyles().begin(), model_->customStyles().end());
    auto* list = new QWidget;
    auto* listLayout = flatColumn(list, 0);
    QPointer<QuilletModel> model = model_;
    for (const DictationStyle& style : styles) {
        // Compares whole styles with the model's default, so the check mark comes from the model
        // and not from what was last clicked.
        const bool chosen = style == model_->defaultStyle();
        auto* line = new QWidget;
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        auto* select = new QPushButton(style.title());
        select->setObjectName(QStringLiteral("style.") + style.id());
        select->setFlat(true);
        select->setCheckable(true);
        select->setChecked(chosen);
        select->setMinimumHeight(44);
        select->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px;"));
        if (chosen)
            setSymbolIcon(select, QStringLiteral("checkmark"), Palette::kitInk(), 15);
        // A checkable button toggles itself when clicked, so clicking the style already chosen
        // would leave it unchecked. The rebuild sets the marks from the model again, even if the
        // choice has not changed.
        connect(select, &QPushButton::clicked, this, [this, model, style] {
            if (model)
                model->setDefaultStyle(style);
            rebuild();
        });
        lineLayout->addWidget(select, 1);
        // Built-in styles cannot be edited, so their line holds the selection button alone.
        if (style.isCustom()) {
            auto* edit = new QToolButton;
            edit->setObjectName(QStringLiteral("style.edit.") + style.id());
            setSymbolIcon(edit, QStringLiteral("pencil"), Palette::kitInk(), 15);
            edit->setFixedSize(44, 44);
            edit->setAutoRaise(true);
            edit->setAccessibleName(QStringLiteral("Edit ") + style.title());
            connect(edit, &QToolButton::clicked, this, [this, style] { openEditor(style); });
            lineLayout->addWidget(edit);
        }
        listLayout->addWidget(line);
        listLayout->addWidget(kitDivider());
    }
    page_->column()->addWidget(new MiniDesignSection(QStringLiteral("Default style"), list));

    auto* add =
        new MiniDesignAction(QStringLiteral("Add Custom Style"), QStringLiteral("plus"),
                             MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt, [this] {
                                 // A new style starts with a fresh id and empty texts. It exists
                                 // only in the editor until it is saved, so cancelling leaves
                                 // nothing to undo.
                                 openEditor(DictationStyle(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                                           QString(), QString()));
                             });
    add->setObjectName(QStringLiteral("style.add"));
    // Adding stops when the number of custom styles reaches the limit: with one fewer than the
    // limit the button still works, and at the limit it is disabled. Deleting a style enables it
    // again at the next rebuild.
    add->setEnabled(static_cast<int>(model_->customStyles().size()) < DictationStyle::customLimit);
    page_->column()->addWidget(add);

    KitRowButton* tryRow = navigationRow(QStringLiteral("style.try"), QStringLiteral("Try Styles"),
                                         new MiniDesignRow(QStringLiteral("Try Styles"),
                                                           QStringLiteral("Preview a style before choosing it"),
                                                           QStringLiteral("text.quote")));
    connect(tryRow, &QAbstractButton::clicked, this, [this] { push(this, SettingsDestination::quilletTryStyles); });
    page_->column()->addWidget(tryRow);
    page_->column()->addWidget(new MiniDesignFooter(
        QStringLiteral("Applies to dictated text. Your Quibb conversations keep their own voice. Styles are saved on "
                       "this device."),
        false));
    page_->column()->addStretch();
}

// ---- custom style editor ----

bool QuilletStyleDraft::canSave() const
{
    return !name.trimmed().isEmpty() && graphemeCount(name) <= DictationStyle::nameLimit
           && !instructions.trimmed().isEmpty() && scalarCount(instructions) <= DictationStyle::instructionsLimit;
}

// Trims both texts and keeps the given id, so an edited style replaces its earlier self instead of
// becoming a second one.
DictationStyle QuilletStyleDraft::style(const QString& id) const
{
    return DictationStyle(id, name.trimmed(), instructions.trimmed());
}

QuilletCustomStyleEditor::QuilletCustomStyleEditor(DictationStyle style, QuilletModel* model, QWidget* parent)
    : KitSheet(parent, QSize(520, 520)), style_(std::move(style)), model_(model)
{
    // style_ and model_ are already set by the initialiser list, which isExisting() relies on to
    // choose the title.
    setWindowTitle(isExisting() ? QStringLiteral("Edit Style") : QStringLiteral("Add Custom Style"));
    cancel_ = wayOut();
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(24, 4, 24, 24);
    outer->setSpacing(16);

    name_ = new QLineEdit(style_.title());
    name_->setPlaceholderText(QStringLiteral("Work messages"));
    name_->setObjectName(QStringLiteral("style.name"));
    outer->addWidget(new MiniDesignField(QStringLiteral("Name"), Qt::AlignBaseline, name_));
    // Instructions are optional in a style; a missing value becomes an empty field.
    instructions_ = new QPlainTextEdit(style_.instructions().value_or(QString()));
    instructions_->setPlaceholderText(QStringLiteral("How should Quibb write?"));
    instructions_->setObjectName(QStringLiteral("style.instructions"));
    // The field is sized in text lines plus 12 for the margins: at least five lines and at most
    // twelve. With a line spacing of 16 that gives 92 to 204.
    const int line = instructions_->fontMetrics().lineSpacing();
    instructions_->setMinimumHeight(line * 5 + 12);
    instructions_->setMaximumHeight(line * 12 + 12);
    outer->addWidget(new MiniDesignField(QStringLiteral("Instructions"), Qt::AlignBaseline, instructions_));
    outer->addWidget(new MiniDesignFooter(
        QStringLiteral("Use up to 40 characters for the name and 2,000 for the instructions."), false));
    // A separate box for the notice and buttons, so they can be replaced on each keystroke while
    // the two fields keep their focus, cursor and undo history.
    auto* actions = new QWidget;
    actions->setLayout(new QVBoxLayout);
    actions->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(actions);
    outer->addStretch();

    connect(name_, &QLineEdit::textChanged, this, &QuilletCustomStyleEditor::rebuild);
    connect(instructions_, &QPlainTextEdit::textChanged, this, &QuilletCustomStyleEditor::rebuild);
    // Must be set before the first rebuild(), which fills this box through notice_.
    notice_ = actions;
    rebuild();
}

// Asks the model instead of remembering how the editor was opened, so the answer follows the
// model: a style with a new id is not existing until it has been saved.
bool QuilletCustomStyleEditor::isExisting() const
{
    if (!model_)
        return false;
    const auto& styles = model_->customStyles();
    return std::any_of(styles.begin(), styles.end(), [&](const DictationStyle& s) { return s.id() == style_.id(); });
}

QuilletStyleDraft QuilletCustomStyleEditor::draft() const
{
    return {name_->text(), instructions_->toPlainText()};
}

// Runs at construction, on each text change and after a failed save or delete. It replaces just
// the notice and buttons, and never touches the fields.
void QuilletCustomStyleEditor::rebuild()
{
    QLayout* layout = notice_->layout();
    emptyLayout(layout);
    if (failure_)
        layout->addWidget(
            new MiniDesignNotice(QStringLiteral("Couldn’t save"), *failure_, QStringLiteral("info.circle")));
    auto* save = new MiniDesignAction(QStringLiteral("Save"), std::nullopt, MiniDesignActionKind::primary, false,
                                      std::nullopt, std::nullopt, [this] { this->save(); });
    save->setObjectName(QStringLiteral("style.save"));
    // Follows the text as it is typed, so Save becomes available with the keystroke that makes the
    // draft valid.
    save->setEnabled(draft().canSave());
    layout->addWidget(save);
    save_ = save;
    // The earlier delete button was removed with the old contents, so the pointer is cleared first
    // and set again only for a style the model holds.
    delete_ = nullptr;
    if (isExisting()) {
        auto* deleteAction =
            new MiniDesignAction(QStringLiteral("Delete Style"), std::nullopt, MiniDesignActionKind::destructive, false,
                                 std::nullopt, std::nullopt, [this] {
                                     confirmDestructive(this, confirmation_, QStringLiteral("Delete this style?"),
                                                        QStringLiteral("Delete Style"), [this] { remove(); });
                                 });
        deleteAction->setObjectName(QStringLiteral("style.delete"));
        layout->addWidget(deleteAction);
        delete_ = deleteAction;
    }
}

// Checks the draft again itself, so an invalid one is refused even if the call does not come from
// the enabled button.
void QuilletCustomStyleEditor::save()
{
    const QuilletStyleDraft d = draft();
    if (!d.canSave() || !model_)
        return;
    const DictationStyle built = d.style(style_.id());
    // Has to be read before saving: afterwards the model would hold the new style too, and it
    // would look like an edit.
    const bool existing = isExisting();
    if (model_->saveCustomStyle(built)) {
        // A newly added style becomes the default at once; editing one leaves the current choice
        // alone.
        if (!existing)
            model_->setDefaultStyle(built);
        // Closing emits finished, which lets the writing style page open another editor.
        accept();
        return;
    }
    failure_ = QStringLiteral("Try again shortly.");
    // The failure is told inside this sheet, which stays open with the typed text, so the model's
    // own problem is cleared.
    model_->setProblem(std::nullopt);
    rebuild();
}

// Runs after the user confirms. Success closes the sheet; failure keeps it open with a message, as
// in save().
void QuilletCustomStyleEditor::remove()
{
    if (!model_)
        return;
    if (model_->deleteCustomStyle(style_.id())) {
        accept();
        return;
    }
    failure_ = QStringLiteral("Couldn’t delete this style. Try again.");
    model_->setProblem(std::nullopt);
    rebuild();
}

// ---- privacy & help ----

QuilletPrivacyView::QuilletPrivacyView(QuilletModel* model, DesktopGlobalDictation* dictation, QWidget* parent)
    : QWidget(parent), model_(model), dictation_(dictation)
{
    page_ = fillWithPage(this, QStringLiteral("Privacy & Help"), MiniDesignPageLayout::reader);
    if (model_)
        connect(model_, &QuilletModel::changed, this, &QuilletPrivacyView::rebuild);
    rebuild();
}

// Its presence also tells rebuild() that the page was last drawn with consent given.
QAbstractButton* QuilletPrivacyView::turnOffButton() const
{
    return page_->findChild<QAbstractButton*>(QStringLiteral("quillet.turnOff"));
}

void QuilletPrivacyView::rebuild()
{
    const bool consent = model_ && model_->hasVoiceConsent();
    // The page depends on the model only through consent. If the button is there and consent still
    // holds, nothing would change, so the signal is ignored and the widgets stay. Without consent
    // the page is drawn again each time.
    if (QAbstractButton* existing = turnOffButton(); existing && consent && page_->column()->count() > 0)
        return;
    clear(page_);
    auto* voice =
        column({bodyText(QString::fromUtf8(consentText)),
                bodyText(QStringLiteral("Recent dictations are saved locally. Clearing them removes the local "
                                        "copies; it does not remove transcription processing records held by "
                                        "the service."))},
               12);
    if (consent) {
        // The handler may outlast either object, so both are held weakly and tested separately; if
        // one has gone, the other is still acted on.
        QPointer<QuilletModel> model = model_;
        QPointer<DesktopGlobalDictation> dictation = dictation_;
        auto* off =
            new MiniDesignAction(QStringLiteral("Turn Off Dictation"), std::nullopt, MiniDesignActionKind::secondary,
                                 false, std::nullopt, std::nullopt, [model, dictation] {
                                     // Dictation is switched off before consent is withdrawn, so
                                     // the feature is not left enabled in between.
                                     if (dictation)
                                         dictation->setEnabled(false);
                                     if (model)
                                         model->revokeVoiceConsent();
                                 });
        off->setObjectName(QStringLiteral("quillet.turnOff"));
        // The button joins the voice section's own column, below its two paragraphs, and is absent
        // when there is no consent to withdraw.
        voice->layout()->addWidget(off);
    }
    page_->column()->addWidget(new MiniDesignSection(QStringLiteral("Voice processing"), voice));
    page_->column()->addWidget(new MiniDesignSection(
        QStringLiteral("Using Dictation"),
        column({bodyText(QStringLiteral("Hold your selected shortcut, speak, and release to insert your words. Open "
                                        "Permissions & Practice to try it. If insertion fails, copy the result from "
                                        "Recent Dictations.")),
                bodyText(QStringLiteral("Quibb inserts text without sending it. Failed insertion does not remove your "
                                        "completed dictation from Recents."))},
               12)));
    page_->column()->addStretch();
}

} // namespace tessary

namespace tessary {

// Makes a new page on each call, owned by the given parent if there is one. Destinations not
// listed, such as vocabulary, give null, so the caller must check the result and find their page
// elsewhere.
QWidget* quilletSettingsPage(SettingsDestination destination, QuilletModel* model, DesktopGlobalDictation* dictation,
                             QWidget* parent)
{
    using D = SettingsDestination;
    switch (destination) {
    case D::quillet: return new QuilletSettingsView(model, dictation, parent);
    case D::quilletRecents: return new QuilletRecentsView(model, parent);
    case D::quilletWritingStyle: return new QuilletWritingStyleView(model, parent);
    case D::quilletTryStyles: return new QuilletTryStylesView(model, parent);
    case D::quilletHelp: return new QuilletPrivacyView(model, dictation, parent);
    default: return nullptr;
    }
}

} // namespace tessary
