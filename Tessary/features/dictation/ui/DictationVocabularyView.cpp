/*
 * Draws the dictation vocabulary from its store and hands user actions back to the store, so no
 * widget here owns the words. The store's changed signal drives the page: the view first opens or
 * closes the editor sheet to match the store's editing state, then builds the page content again
 * for the store's current area. The open sheet listens to the same signal and renews its counter
 * and Save button. Clicks do not alter widgets directly; they call the store, and the next changed
 * signal brings the result back to the screen.
 */
#include "Tessary/features/dictation/ui/DictationVocabularyView.h"

#include "Tessary/features/dictation/ui/DictationLayouts.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtMath>

namespace tessary {

namespace {

// A symbol drawn in a fixed square.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, DynamicColour colour, double points, QWidget* parent = nullptr)
        : QWidget(parent), name_(std::move(name)), colour_(std::move(colour)), points_(points)
    {
        // The side can be fractional, so it is rounded up to give the symbol its full room in
        // whole pixels.
        const int side = qCeil(SystemSymbol::side(points));
        setFixedSize(side, side);
        // The pencil sits inside a row button, so it must let clicks through to what lies beneath
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint instead of being stored as a plain colour, so a
        // repaint picks up the value then in force.
        SystemSymbol::paint(painter, rect(), name_, colour_.current(), points_);
    }

private:
    QString name_;
    DynamicColour colour_;
    double points_;
};

// Wraps `content` in a box that adds space above and below it. The box takes over `content`
// through its layout, but has no parent itself until the caller puts it in a layout.
QWidget* spaced(QWidget* content, int above, int below)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, above, 0, below);
    layout->addWidget(content);
    return box;
}

MiniDesignLabel* text(const QString& value, TextStyle style, const DynamicColour& colour, bool centred = false)
{
    auto* label = new MiniDesignLabel(value, MiniDesignText::font(style), colour);
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

// `model` must not be null here, as its title and word are read at once. The handlers below test
// the guarded pointer instead, because the sheet can still be open when the store goes away.
DictationVocabularyEditor::DictationVocabularyEditor(DictationVocabularyStore* model, QWidget* parent)
    : KitSheet(parent, QSize(440, 280)), model_(model)
{
    setWindowTitle(model->editorTitle());
    cancel_ = wayOut();
    save_ = setConfirm(QStringLiteral("Save"));
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(24, 4, 24, 24);
    outer->setSpacing(16);
    outer->addWidget(
        text(QStringLiteral("Add a name or term, up to 80 characters."), TextStyle::body, Palette::secondaryText()));
    field_ = new QLineEdit(model->word());
    field_->setPlaceholderText(QStringLiteral("Name or term"));
    field_->setObjectName(QStringLiteral("vocabulary.word"));
    field_->setMinimumHeight(field_->sizeHint().height() + 10);
    outer->addWidget(field_);
    counter_ = text(QString(), TextStyle::caption, Palette::secondaryText());
    outer->addWidget(counter_);
    outer->addStretch();

    // textEdited fires for the user's typing only, not for setText, so filling the field from code
    // would not write back to the store.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (model_)
            model_->setWord(value);
    });
    // Return saves only while Save is enabled; Escape cancels.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        // Going through click() gives Return the same path as the button, including the second
        // check in the clicked handler.
        if (save_->isEnabled())
            save_->click();
    });
    // The button shows the state of the last refresh, so the store is asked again before the
    // commit. This handler does not close the sheet: the view's syncEditor does that once the
    // store is no longer editing.
    connect(save_, &QAbstractButton::clicked, this, [this] {
        if (model_ && model_->saveEnabled())
            model_->commitWord();
    });
    // "Cancel", Escape and the platform closing the sheet are a cancel.
    connect(this, &QDialog::rejected, this, [this] {
        if (model_)
            model_->cancelEditing();
    });
    connect(model, &DictationVocabularyStore::changed, this, &DictationVocabularyEditor::refresh);
    // The counter was created without text, so this first call fills it and sets Save before any
    // change arrives.
    refresh();
    field_->setFocus();
}

// Updates only the counter and Save. The field is left alone, so the cursor and selection survive
// the changed signals that come while the user types.
void DictationVocabularyEditor::refresh()
{
    if (!model_)
        return;
    counter_->setText(model_->counterText());
    save_->setEnabled(model_->saveEnabled());
}

// The view keeps a plain pointer to `store`, which must therefore outlive it.
DictationVocabularyView::DictationVocabularyView(DictationVocabularyStore& store, QWidget* parent)
    : QWidget(parent), model_(&store)
{
    page_ = fillWithPage(this, QStringLiteral("Vocabulary"), MiniDesignPageLayout::form);
    // The sheet is matched to the store before the page is built again. Both steps read the store
    // afresh, so the signal needs to carry no detail of what changed.
    connect(model_, &DictationVocabularyStore::changed, this, [this] {
        syncEditor();
        rebuild();
    });
    rebuild();
}

void DictationVocabularyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Those do not emit `shown`, so a listener that reads the list on it is not
    // triggered by them.
    if (!event->spontaneous())
        emit shown();
}

// No list of rows is kept, since rebuild replaces them. They are found by object name, so the name
// here must stay equal to the one rebuild gives each row.
QList<QAbstractButton*> DictationVocabularyView::wordRows() const
{
    QList<QAbstractButton*> rows;
    for (QAbstractButton* button : page_->findChildren<QAbstractButton*>(QStringLiteral("vocabulary.row")))
        if (button->parent())
            rows << button;
    return rows;
}

// Acts only when the store and the sheet disagree. While a word is being edited and the sheet is
// open, or neither is the case, nothing happens, so repeated changed signals do not open a second
// sheet.
void DictationVocabularyView::syncEditor()
{
    if (model_->editing() && !editor_) {
        editor_ = new DictationVocabularyEditor(model_, this);
        // The sheet deletes itself on closing, and the guarded `editor_` then becomes null without
        // further work.
        editor_->setAttribute(Qt::WA_DeleteOnClose);
        editor_->open();
    } else if (!model_->editing() && editor_) {
        DictationVocabularyEditor* closing = editor_;
        // Cleared before the close, so a changed signal arriving during it finds no sheet to close
        // again.
        editor_ = nullptr;
        // Closing a visible dialog rejects it, and the editor turns a rejection into
        // cancelEditing(). With its signals blocked, a close that follows the store's own end of
        // editing does not send that cancel.
        closing->blockSignals(true);
        closing->close();
    }
}

// Gives one of three rows: a spinner with the text while busy, a check mark with the text when
// there is a status, or an empty row when there is neither.
QWidget* DictationVocabularyView::statusLine()
{
    auto* row = new QWidget;
    auto* layout = flatRow(row, 8);
    const std::optional<QString> status = model_->status();
    if (model_->statusBusy()) {
        layout->addWidget(new ProgressSpinner(14, Palette::secondaryText()));
        layout->addWidget(text(*status, TextStyle::subheadline, Palette::secondaryText()));
    } else if (status) {
        const DynamicColour sage = Palette::tone(MiniDesignIconTone::sage);
        layout->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), sage,
                                         MiniDesignText::pointSize(TextStyle::subheadline)));
        layout->addWidget(text(*status, TextStyle::subheadline, sage));
    }
    layout->addStretch();
    row->setObjectName(QStringLiteral("vocabulary.status"));
    return row;
}

// Serves two situations: alone on the page when the list could not be loaded, and beside the
// loaded content when the store has an error.
QWidget* DictationVocabularyView::noticeBlock()
{
    auto* block = new QWidget;
    auto* layout = flatColumn(block, 8);
    layout->addWidget(
        new MiniDesignNotice(model_->noticeTitle(), model_->noticeMessage(), QStringLiteral("icloud.slash")));
    auto* retry = new QPushButton(model_->noticeButton());
    retry->setObjectName(QStringLiteral("vocabulary.retry"));
    retry->setMinimumHeight(44);
    connect(retry, &QPushButton::clicked, model_, &DictationVocabularyStore::retry);
    layout->addWidget(retry, 0, Qt::AlignLeft);
    // Disables the notice and its button together while the store is working, so retry cannot be
    // pressed again meanwhile. The block is made anew on the next change, which brings it back.
    block->setEnabled(!model_->busy());
    return block;
}

QWidget* DictationVocabularyView::addAction(int spaceAbove, int spaceBelow)
{
    // The action holds a plain callback and not a connection tied to the store, so the callback
    // needs its own guarded pointer to notice that the store is gone.
    QPointer<DictationVocabularyStore> model = model_;
    auto* action =
        new MiniDesignAction(model_->addTitle(), QStringLiteral("plus"),
                             model_->addIsPrimary() ? MiniDesignActionKind::primary : MiniDesignActionKind::secondary,
                             false, std::nullopt, std::nullopt, [model] {
                                 // No word means a new entry; the word rows call the same method
                                 // with their word to edit it.
                                 if (model)
                                     model->beginEditing(std::nullopt);
                             });
    action->setObjectName(QStringLiteral("vocabulary.add"));
    action->setAccessibleDescription(model_->addHint());
    action->setToolTip(model_->addHint());
    action->setEnabled(model_->addEnabled());
    return spaced(action, spaceAbove, spaceBelow);
}

// Discards the page content and builds it all again, so a pointer to a widget made here must not
// be kept across a store change. Anything that has to last, such as the edit mode, lives in the
// store.
void DictationVocabularyView::rebuild()
{
    QVBoxLayout* column = page_->column();
    emptyLayout(column);
    auto* content = new QWidget;
    auto* layout = flatColumn(content, 0);
    // `m` is for reading while the page is built. The callbacks run later and capture the guarded
    // `model` instead.
    const DictationVocabularyStore& m = *model_;
    QPointer<DictationVocabularyStore> model = model_;

    switch (m.area()) {
    case DictationVocabularyStore::Area::loading:
        layout->addWidget(new MiniDesignLoading(QStringLiteral("Loading your vocabulary"), 2));
        break;
    case DictationVocabularyStore::Area::notLoaded: layout->addWidget(noticeBlock()); break;
    case DictationVocabularyStore::Area::empty: {
        auto* empty = new QWidget;
        auto* stack = paddedColumn(empty, {0, 28, 0, 12}, 20);
        QFont titleFont = MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold);
        stack->addWidget(new MiniDesignEmpty(QStringLiteral("book"), QStringLiteral("Your words,\nunderstood."),
                                             QStringLiteral("Add names and terms you want Quibb to get right."),
                                             std::nullopt, titleFont));
        stack->addWidget(addAction(8, 0));
        // Here the status line appears only while busy, whereas the list area adds it in each
        // case, even when it has nothing to show.
        if (m.busy())
            stack->addWidget(statusLine());
        stack->addWidget(new MiniDesignFooter(QStringLiteral("For example: names, places, or acronyms"), true));
        layout->addWidget(empty);
        // An error does not replace loaded content: the notice is added below it, so the user can
        // still see and use the page.
        if (m.error())
            layout->addWidget(noticeBlock());
        break;
    }
    case DictationVocabularyStore::Area::list: {
        auto* header = new QWidget;
        auto* stack = paddedColumn(header, {0, 20, 0, 12}, 14);
        auto* title = new MiniDesignLabel(QStringLiteral("Your vocabulary"),
                                          MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                          Palette::primaryText());
        stack->addWidget(title);
        stack->addWidget(
            text(QStringLiteral("Names and terms, spelled your way."), TextStyle::body, Palette::secondaryText()));
        stack->addWidget(statusLine());
        layout->addWidget(header);
        if (m.error())
            layout->addWidget(noticeBlock());
        layout->addWidget(addAction(0, 12));

        // The words section: caption row with the edit control, the rows, the footer.
        auto* caption = new QWidget;
        auto* captionRow = new QHBoxLayout(caption);
        captionRow->setContentsMargins(0, 8, 0, 4);
        captionRow->addWidget(text(QStringLiteral("Saved words"), TextStyle::caption, Palette::secondaryText()));
        captionRow->addStretch();
        auto* count = text(m.countHeader(), TextStyle::caption, Palette::secondaryText());
        count->setObjectName(QStringLiteral("vocabulary.count"));
        captionRow->addWidget(count);
        // The label names what the click will do, so it reads Done while edit mode is on. The
        // click flips the flag in the store, and the label follows with the next rebuild.
        auto* edit = new QPushButton(m.listEditMode() ? QStringLiteral("Done") : QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("vocabulary.edit"));
        edit->setFlat(true);
        edit->setEnabled(m.rowsEnabled());
        connect(edit, &QPushButton::clicked, this, [model] {
            if (model)
                model->setListEditMode(!model->listEditMode());
        });
        captionRow->addWidget(edit);
        layout->addWidget(caption);

        // The index is kept as qsizetype because the Delete button passes it to deleteAt, while
        // the store's container is indexed with size_t.
        for (qsizetype i = 0; i < static_cast<qsizetype>(m.words().size()); ++i) {
            // A copy, so the handlers below keep the text they were drawn with even after the
            // store's list changes.
            const QString word = m.words()[static_cast<size_t>(i)];
            auto* line = new QWidget;
            auto* lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            if (m.listEditMode()) {
                auto* remove = new QPushButton(QStringLiteral("Delete"));
                remove->setObjectName(QStringLiteral("vocabulary.delete"));
                remove->setEnabled(m.rowsEnabled());
                // The index is valid for the list as drawn. With words A, B, C the button beside B
                // holds 1; once B is gone and the page rebuilt, the button beside C holds 1
                // instead.
                connect(remove, &QPushButton::clicked, this, [model, i] {
                    if (model)
                        model->deleteAt({i});
                });
                lineLayout->addWidget(remove);
            }
            auto* label = new QWidget;
            auto* labelRow = paddedRow(label, {0, 8, 0, 8}, 16);
            labelRow->addWidget(text(word, TextStyle::body, Palette::primaryText()), 1);
            labelRow->addWidget(new SymbolView(QStringLiteral("pencil"), Palette::kitInk(),
                                               MiniDesignText::pointSize(TextStyle::body)));
            auto* row = new KitRowButton(label);
            row->setObjectName(QStringLiteral("vocabulary.row"));
            row->setAccessibleName(word);
            row->setAccessibleDescription(QStringLiteral("Edit word"));
            row->setMinimumHeight(44);
            // The same flag governs Edit, Delete and the rows, so they are switched off together.
            row->setEnabled(m.rowsEnabled());
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row, &QAbstractButton::clicked, this, [model, word] {
                if (model)
                    model->beginEditing(word);
            });
            // Removes by word, not by index, because the list may change while the menu is open.
            // exec() runs its own event loop, so the store is tested after it returns; a dismissed
            // menu returns null, which does not match `remove`.
            connect(row, &QWidget::customContextMenuRequested, this, [this, row, model, word](const QPoint& at) {
                QMenu menu(this);
                QAction* remove = menu.addAction(QStringLiteral("Delete"));
                if (menu.exec(row->mapToGlobal(at)) == remove && model)
                    model->deleteWord(word);
            });
            // The stretch gives the row the width that the Delete button leaves, or the whole line
            // outside edit mode.
            lineLayout->addWidget(row, 1);
            layout->addWidget(line);
        }
        layout->addWidget(
            spaced(new MiniDesignFooter(QStringLiteral("Tap a word to edit. Swipe left to delete."), false), 4, 0));
        break;
    }
    }

    // Depends on the list having been loaded and not on the area, so this closing block can follow
    // either the empty page or the word list.
    if (m.loaded()) {
        auto* closing = new QWidget;
        auto* stack = paddedColumn(closing, {0, 32, 0, 24}, 12);
        stack->addWidget(new SymbolView(QStringLiteral("laptopcomputer.and.iphone"), Palette::kitInk(),
                                        MiniDesignText::pointSize(TextStyle::title2)),
                         0, Qt::AlignHCenter);
        stack->addWidget(new MiniDesignFooter(QStringLiteral("Used for dictation across your devices."), true));
        layout->addWidget(closing);
    }
    // Takes up the spare height, which keeps the content at the top of a tall page.
    layout->addStretch();
    column->addWidget(content);
}

} // namespace tessary
