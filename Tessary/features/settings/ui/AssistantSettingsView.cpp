/*
 * Shows the form for the assistant's name, colour and voice over an AssistantSettingsStore. The
 * constructor builds every widget once; user input goes to the store, and each change the store
 * reports comes back through sync(), which redraws the whole state from it. The first show asks
 * for the data by signal. While visible, the view reports unsaved and saving state to the exit
 * protection under its own owner name and guards the navigation stack's back step, asking before a
 * draft is dropped. Renaming, discarding and picking a voice each open a dialog that the view
 * tracks until it closes.
 */
#include "Tessary/features/settings/ui/AssistantSettingsView.h"

#include "Tessary/features/settings/ui/AssistantBlob.h"
#include "Tessary/features/settings/ui/AssistantVoiceSelectionView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A round colour swatch with a check mark on the chosen one.
class ColourSwatch : public QAbstractButton {
public:
    ColourSwatch(QColor colour, QWidget* parent) : QAbstractButton(parent), colour_(std::move(colour))
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(42, 42);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (isChecked())
            SystemSymbol::paint(painter, rect(), QStringLiteral("checkmark"), Qt::black, 17, true);
    }

private:
    QColor colour_;
};

// Goes through AssistantPreferences so that a swatch and the blob get their tint for a colour name
// from the same place.
QColor tintOf(const QString& color)
{
    AssistantPreferences p;
    p.color = color;
    return p.tint();
}

} // namespace

AssistantSettingsView::AssistantSettingsView(AssistantSettingsStore* store, Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), model_(store)
{
    setWindowTitle(QStringLiteral("Your assistant"));
    // The view becomes the store's owner, so the store lives as long as the widgets and handlers
    // that use it.
    model_->setParent(this);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::form, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page_);

    form_ = new QWidget(page_);
    auto* form = flatColumn(form_, 16);

    auto* header = new QWidget(form_);
    auto* headerRow = flatRow(header, 16);
    blob_ = new AssistantBlob(model_->draft().tint(), header);
    blob_->setFixedSize(76, 76);
    headerRow->addWidget(blob_, 0, Qt::AlignVCenter);
    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(6);
    title_ = new MiniDesignLabel(QString(), MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                 Palette::primaryText(), header);
    headerText->addWidget(title_);
    subtitle_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), header);
    headerText->addWidget(subtitle_);
    headerRow->addLayout(headerText, 1);
    form->addWidget(header);

    name_ = new QLineEdit;
    name_->setPlaceholderText(QStringLiteral("Assistant name"));
    name_->setObjectName(QStringLiteral("assistant-name"));
    name_->setAccessibleName(QStringLiteral("Name"));
    form->addWidget(new MiniDesignField(QStringLiteral("Name"), Qt::AlignBaseline, name_, form_));
    rule_ = new MiniDesignFooter(QStringLiteral("Use 1–40 letters, numbers, spaces, apostrophes, hyphens, or periods."),
                                 false, form_);
    form->addWidget(rule_);
    // textEdited fires for the user's edits but not for setText(), so the text sync() writes does
    // not come back to the store as an edit.
    connect(name_, &QLineEdit::textEdited, model_, &AssistantSettingsStore::setDraftName);

    auto* swatches = new QWidget;
    auto* swatchRow = flatRow(swatches, 16);
    for (const QString& color : AssistantSettingsStore::colours()) {
        auto* swatch = new ColourSwatch(tintOf(color), swatches);
        QString label = color;
        // Assumes a colour name is not empty. Just the spoken label is capitalised; the handler
        // and the swatch map keep the name as the store spells it.
        label[0] = label[0].toUpper();
        swatch->setAccessibleName(label);
        connect(swatch, &QAbstractButton::clicked, model_, [this, color] { model_->setDraftColor(color); });
        swatches_[color] = swatch;
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    form->addWidget(new MiniDesignSection(QStringLiteral("Color"), swatches, form_));
    form->addWidget(kitDivider(form_));

    voice_ = new MiniDesignAction(
        QString(), QStringLiteral("waveform"), MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { openVoicePicker(); }, form_);
    form->addWidget(voice_);
    form->addWidget(
        new MiniDesignFooter(QStringLiteral("Voice changes apply to your next conversation or call."), false, form_));
    // A holder is made only when its factory was supplied; otherwise the pointer stays null and
    // rebuildMailbox() passes over it.
    if (parts_.mailboxSections) {
        form->addWidget(kitDivider(form_));
        mailbox_ = new QWidget(form_);
        auto* mailboxColumn = new QVBoxLayout(mailbox_);
        mailboxColumn->setContentsMargins(0, 0, 0, 0);
        form->addWidget(mailbox_);
    }
    if (parts_.numberSection) {
        number_ = new QWidget(form_);
        auto* numberColumn = new QVBoxLayout(number_);
        numberColumn->setContentsMargins(0, 0, 0, 0);
        form->addWidget(number_);
    }
    rebuildMailbox();
    page_->column()->addWidget(form_);

    loading_ = new MiniDesignLoading(QStringLiteral("Loading your assistant"), 4, page_);
    page_->column()->addWidget(loading_);

    errorBox_ = new QWidget(page_);
    auto* errorColumn = flatColumn(errorBox_, 12);
    notice_ = new MiniDesignNotice(QStringLiteral("Couldn’t finish"), QString(),
                                   QStringLiteral("exclamationmark.circle"), errorBox_);
    errorColumn->addWidget(notice_);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { emit readRequested(); }, errorBox_);
    errorColumn->addWidget(retry_);
    page_->column()->addWidget(errorBox_);

    bar_ = new QWidget;
    auto* barColumn = paddedColumn(bar_, {24, 12, 24, 12}, 8);
    save_ = new MiniDesignAction(
        QStringLiteral("Save changes"), QStringLiteral("checkmark"), MiniDesignActionKind::primary, false, std::nullopt,
        std::nullopt, [this] { model_->saveTapped(); }, bar_);
    caption_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), bar_);
    caption_->setAlignment(Qt::AlignHCenter);
    barColumn->addWidget(readableWidth(save_, MiniDesignPageLayout::form));
    barColumn->addWidget(caption_);
    page_->setBottomBar(bar_);

    connect(model_, &AssistantSettingsStore::changed, this, &AssistantSettingsView::sync);
    connect(model_, &AssistantSettingsStore::nameConfirmationRequested, this, &AssistantSettingsView::askRename);
    // Brings the widgets in line with the store's present state, since no change signal may have
    // come yet.
    sync();
}

// The exit protection can outlive this view, and an entry left behind would go on reporting
// unsaved changes for a page that is gone.
AssistantSettingsView::~AssistantSettingsView()
{
    if (exitProtection_)
        exitProtection_->release(QString::fromLatin1(exitOwner));
}

void AssistantSettingsView::rebuildMailbox()
{
    // The mailbox's sections and the number's belong to one account: another one gets them afresh.
    const auto rebuild = [](QWidget* holder, const std::function<QWidget*(QWidget*)>& make) {
        if (!holder || !make)
            return;
        // The old sections go before new ones are made, so a factory that returns null leaves the
        // holder empty rather than showing the previous account's content.
        emptyLayout(holder->layout());
        if (QWidget* made = make(holder))
            holder->layout()->addWidget(made);
    };
    rebuild(mailbox_, parts_.mailboxSections);
    rebuild(number_, parts_.numberSection);
}

// The subtitle is set here alone; sync() updates the title but leaves this line as it is.
void AssistantSettingsView::setAssistantName(const QString& name)
{
    subtitle_->setText(QStringLiteral("Make %1 yours").arg(name));
}

void AssistantSettingsView::closeQuestions()
{
    // Both dialogs are tested for visibility because a closed one lingers until its deferred
    // deletion.
    if (question())
        question_->reject();
    if (pickerView_ && pickerView_->isVisible())
        pickerView_->reject();
}

// Null for a colour that has no swatch.
QAbstractButton* AssistantSettingsView::swatch(const QString& color) const
{
    const auto it = swatches_.find(color);
    return it == swatches_.end() ? nullptr : it->second;
}

void AssistantSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a minimised window being restored;
    // the page itself was not opened then, so nothing needs registering.
    if (event->spontaneous())
        return;
    // Looked up at each show rather than in the constructor, when the view need not yet have its
    // place in the window. The guard holds a weak pointer, so if it is called after the view is
    // gone it allows going back.
    exitProtection_ = MiniDesignExitProtection::find(this);
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->setBackGuard(this,
                            [self = QPointer<AssistantSettingsView>(this)] { return !self || self->allowsBack(); });
    reportExitGuard();
    // Later shows do not read again; from then on a read is requested by "Try again".
    if (!everShown_) {
        everShown_ = true;
        emit readRequested();
    }
}

void AssistantSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window keeps the entry, as the page is still open. A real hide gives it up,
    // and the next show reports it again.
    if (!event->spontaneous() && exitProtection_)
        exitProtection_->release(QString::fromLatin1(exitOwner));
}

void AssistantSettingsView::reportExitGuard()
{
    // The visibility test matters because the store can still change after the page is hidden, and
    // reporting then would bring back the entry hideEvent() has just released.
    if (exitProtection_ && isVisible())
        exitProtection_->update(QString::fromLatin1(exitOwner), model_->dirty(), model_->saving());
}

// Answers at once and cannot wait for the user: with unsaved changes it refuses, opens the
// question, and the discard button later pops the page itself. During a save it refuses without
// asking.
bool AssistantSettingsView::allowsBack()
{
    if (model_->saving())
        return false;
    // This view's own entry is taken out because its state is read directly from the store. If the
    // set holds this owner and one other, the other remains and the question is asked even when
    // this draft is unchanged.
    const bool othersDirty =
        exitProtection_ && !(exitProtection_->dirtyOwners() - QSet<QString>{QString::fromLatin1(exitOwner)}).isEmpty();
    if (!model_->dirty() && !othersDirty)
        return true;
    askDiscard();
    return false;
}

AssistantVoiceSelectionView* AssistantSettingsView::voicePicker() const
{
    return pickerView_ && pickerView_->isVisible() ? pickerView_.data() : nullptr;
}

KitAlert* AssistantSettingsView::question() const
{
    // A closed alert lingers until its deferred deletion: it no longer counts.
    return question_ && question_->isVisible() ? question_.data() : nullptr;
}

// Opened when the store asks for a name change to be confirmed. Confirming saves with true;
// cancelling calls nothing on the store, so the draft stays as typed.
void AssistantSettingsView::askRename()
{
    // One question at a time: a repeated request while an alert is open does not stack a second
    // one.
    if (question())
        return;
    auto* alert = new KitAlert(QStringLiteral("Start a new chat?"),
                               QStringLiteral("Changing your assistant’s name will start a fresh chat. Your current "
                                              "conversation context won’t carry over."),
                               this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* confirm = alert->addButton(QStringLiteral("Save and start new chat"), KitAlert::Role::confirm);
    connect(alert, &KitAlert::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        if (button == confirm)
            model_->save(true);
    });
    question_ = alert;
    alert->open();
}

void AssistantSettingsView::openVoicePicker()
{
    // Does nothing while a picker is already open or before the settings are loaded, and below
    // also when no selection store can be had.
    if ((pickerView_ && pickerView_->isVisible()) || !model_->loaded())
        return;
    AssistantVoiceSelectionStore* selection = parts_.voiceSelection ? parts_.voiceSelection() : nullptr;
    if (!selection)
        return;
    QPointer<AssistantSettingsStore> model(model_);
    auto* picker = new AssistantVoiceSelectionView(
        selection,
        [self = QPointer<AssistantSettingsView>(this)] {
            if (self)
                emit self->voicesRetryRequested();
        },
        [model](const AssistantPreferences& picked) {
            if (model)
                model->applyPicked(picked);
        },
        this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Lists that arrive after "Retry voices" show at once; the picker's own state stays.
    connect(model_, &AssistantSettingsStore::changed, selection,
            [this, selection] { selection->setInputs(model_->pickerInputs()); });
    pickerView_ = picker;
    picker->open();
}

void AssistantSettingsView::askDiscard()
{
    if (question())
        return;
    auto* alert = new KitAlert(QStringLiteral("Discard unsaved changes?"), QString(), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton* discard = alert->addButton(QStringLiteral("Discard changes"), KitAlert::Role::destructive);
    alert->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
    connect(alert, &KitAlert::buttonClicked, this, [this, discard](QAbstractButton* button) {
        if (button != discard)
            return;
        // The entry is released before the page is popped, so this draft no longer counts as
        // unsaved while the page leaves.
        if (exitProtection_)
            exitProtection_->release(QString::fromLatin1(exitOwner));
        if (NavigationStack* stack = NavigationStack::of(this))
            stack->pop();
    });
    question_ = alert;
    alert->open();
}

// Redraws everything from the store and can run at any time, as it keeps no state of its own
// between calls.
void AssistantSettingsView::sync()
{
    const AssistantSettingsStore& m = *model_;
    const bool loaded = m.loaded();
    form_->setVisible(loaded);
    bar_->setVisible(loaded);
    // Three cases follow: not loaded without an error shows the loading placeholder; not loaded
    // with an error shows the notice and "Try again"; loaded with an error shows the notice along
    // with the form, without the retry button.
    loading_->setVisible(!loaded && !m.error());
    errorBox_->setVisible(m.error().has_value());
    notice_->messageView()->setText(m.error().value_or(QString()));
    retry_->setVisible(!loaded);
    // The page is disabled during a save, so the draft cannot be edited while it is being written.
    page_->setEnabled(!m.saving());

    title_->setText(m.headerTitle());
    blob_->setColor(m.draft().tint());
    // setText() moves the cursor to the end, so writing an unchanged name back would make it jump
    // while the user types in the middle of a word.
    if (name_->text() != m.draft().name)
        name_->setText(m.draft().name);
    // The naming rule appears only while the draft name breaks it.
    rule_->setVisible(!m.nameValid());
    for (const auto& [color, swatch] : swatches_) {
        // The check mark follows the draft, so choosing a colour also clears the swatch chosen
        // before.
        swatch->setChecked(m.draft().color == color);
        swatch->setAccessibleDescription(m.draft().color == color ? QStringLiteral("selected") : QString());
    }
    voice_->setTitle(m.voiceButtonTitle());
    voice_->setEnabled(!m.loadingVoices());
    save_->setTitle(m.saving() ? QStringLiteral("Saving changes") : QStringLiteral("Save changes"));
    save_->setBusy(m.saving());
    save_->setEnabled(m.savable());
    caption_->setText(m.caption());
    // Runs on every store change, which keeps the exit protection's unsaved and saving flags
    // current while the page is visible.
    reportExitGuard();
}

} // namespace tessary
