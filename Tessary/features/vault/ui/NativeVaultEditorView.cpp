/*
 * Edits a new or existing vault item through a form bound to a NativeVaultEditorModel, which owns
 * the draft. Typing goes from the widgets to the model through pullDraft(), and the model's
 * changed signal brings state back through render(); syncing_ keeps the first from triggering a
 * full round of the second. Editors and draft fields are matched by index, so buildFields() must
 * run whenever their number differs. Requests carry the token they began with and a test that it
 * is still current. Sensitive values are wiped from the model on account change, in the background
 * and on destruction.
 */
#include "Tessary/features/vault/ui/NativeVaultEditorView.h"

#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

namespace {

QLabel* editorCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps a caption that contains markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(MiniDesignText::font(TextStyle::caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::secondaryText().current());
    label->setPalette(palette);
    return label;
}

} // namespace

NativeVaultEditorView::NativeVaultEditorView(VaultSession& session, std::optional<NativeVaultItem> existing,
                                             NativeVaultTemplate templ, QWidget* parent)
    : QWidget(parent), session_(session), model_(std::move(existing), templ)
{
    setAccessibleName(model_.navigationTitle());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    column_ = new QVBoxLayout(form);
    column_->setContentsMargins(24, 12, 24, 24);
    column_->setSpacing(16);
    loadingForm_ = editorCaption(QStringLiteral("Loading form…"), form);
    column_->addWidget(loadingForm_);
    column_->addWidget(editorCaption(QStringLiteral("Name"), form));
    title_ = new QLineEdit(form);
    title_->setAccessibleName(QStringLiteral("Name"));
    column_->addWidget(title_);
    auto* fields = new QWidget(form);
    fieldsColumn_ = new QVBoxLayout(fields);
    fieldsColumn_->setContentsMargins(0, 0, 0, 0);
    fieldsColumn_->setSpacing(10);
    column_->addWidget(fields);
    // The websites box is made only for a login, and this is decided once from the starting draft;
    // for other kinds websites_ stays null.
    if (model_.draft().kind == u"login") {
        websitesLabel_ = editorCaption(QStringLiteral("Approved websites, one per line"), form);
        column_->addWidget(websitesLabel_);
        websites_ = new QPlainTextEdit(form);
        websites_->setAccessibleName(QStringLiteral("Approved websites"));
        websites_->setPlainText(model_.additional());
        websites_->setMaximumHeight(96);
        column_->addWidget(websites_);
        // Unlike textEdited, textChanged also fires when the program sets the text. Connecting
        // after setPlainText() keeps the first fill from being written back to the model as an
        // edit.
        connect(websites_, &QPlainTextEdit::textChanged, this, [this] {
            if (!syncing_)
                model_.setAdditional(websites_->toPlainText());
        });
    }
    notice_ = new MiniDesignNotice(QString(), QString(), QStringLiteral("exclamationmark.circle"), form);
    column_->addWidget(notice_);
    // The stretch must stay the last item of the column: render() inserts the notice just before
    // it.
    column_->addStretch(1);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 14, 24, 10);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setAccessibleName(QStringLiteral("Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &NativeVaultEditorView::cancel);
    bar->addWidget(cancelButton);
    save_ = new MiniDesignAction(QStringLiteral("Save to vault"), std::nullopt, MiniDesignActionKind::primary, false,
                                 std::nullopt, std::nullopt, [this] { save(); }, this);
    save_->setAccessibleName(QStringLiteral("Save to vault"));
    bar->addWidget(save_, 1);
    outer->addLayout(bar);

    title_->setText(model_.draft().title);
    // textEdited fires for the user's typing only, so the setText() calls in render() do not come
    // back as edits.
    connect(title_, &QLineEdit::textEdited, this, [this] { pullDraft(); });
    connect(&model_, &NativeVaultEditorModel::changed, this, &NativeVaultEditorView::render);
    connect(&model_, &NativeVaultEditorModel::saved, this, &NativeVaultEditorView::saved);
    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        model_.clearSensitiveValues();
        emit closeRequested();
    });
    // Only the background phase wipes the values; a window that merely loses focus keeps what was
    // typed.
    connect(&session_, &VaultSession::phaseChanged, this, [this] {
        if (session_.phase() == ScenePhase::background)
            model_.clearSensitiveValues();
    });
    buildFields();
    render();
}

// The child editors still exist here, as Qt deletes them after this body has run, so their text
// can be cleared as well as the model's.
NativeVaultEditorView::~NativeVaultEditorView()
{
    model_.clearSensitiveValues();
    for (QLineEdit* editor : editors_)
        editor->clear();
}

// Loads the preset once per editor, at the first show that finds a client. Without a client the
// flag stays false and a later show tries again.
void NativeVaultEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (presetAsked_ || !session_.services().client)
        return;
    presetAsked_ = true;
    const auto token = session_.token();
    VaultSession& session = session_;
    // The test captures the session and the token but not this view, so calling it does not depend
    // on the editor still being open.
    model_.loadPreset(token, *session_.services().client, [&session, token] { return session.token() == token; });
    if (model_.isCardDraft() && token && session_.services().cardsAllowed) {
        const QPointer<NativeVaultEditorView> alive(this);
        // The lambda captures nothing and takes its data as parameters, because a coroutine copies
        // its parameters into its frame, while captures would die with this temporary lambda at
        // the first suspension.
        [](QPointer<NativeVaultEditorView> view, QString asked) -> QCoro::Task<> {
            auto pending = view->session_.services().cardsAllowed(asked);
            const bool allowed = co_await std::move(pending);
            // The view may have been destroyed, or the account changed, during the wait. The
            // pointer is tested first, and an answer for an old token is ignored.
            if (!view || view->session_.token() != asked)
                co_return;
            view->model_.setCardAccess(true, allowed);
            if (!allowed) {
                view->model_.clearSensitiveValues();
                emit view->closeRequested();
            }
        }(alive, *token);
    }
}

// Gives null outside the range: with three editors, 0 to 2 are valid, while -1 and 3 give null.
// The pointer is good only until the fields are next rebuilt.
QLineEdit* NativeVaultEditorView::fieldEditor(int index) const
{
    return index >= 0 && size_t(index) < editors_.size() ? editors_[size_t(index)] : nullptr;
}

// Replaces all field editors with one per draft field, in draft order. This order is what lets
// pullDraft() and render() pair editors_[i] with fields[i].
void NativeVaultEditorView::buildFields()
{
    // The old text is cleared before the widgets are deleted, as it may hold secrets.
    for (QLineEdit* editor : editors_)
        editor->clear();
    while (QLayoutItem* item = fieldsColumn_->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    editors_.clear();
    const auto& fields = model_.draft().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& field = fields[i];
        fieldsColumn_->addWidget(editorCaption(field.label, this));
        auto* editor = new QLineEdit(this);
        editor->setAccessibleName(field.label);
        if (field.concealed) {
            editor->setEchoMode(QLineEdit::Password);
            // For an existing item an empty concealed editor means that the stored secret stays,
            // which pullDraft() expresses by leaving the value unset.
            if (model_.existing())
                editor->setPlaceholderText(QStringLiteral("Leave unchanged"));
        }
        // This comes after the concealed case, so a concealed expiry field shows the format hint
        // instead of "Leave unchanged".
        if (field.role == u"card_expiry")
            editor->setPlaceholderText(QStringLiteral("MM/YY"));
        editor->setText(field.value.value_or(QString()));
        connect(editor, &QLineEdit::textEdited, this, [this] { pullDraft(); });
        fieldsColumn_->addWidget(editor);
        editors_.push_back(editor);
    }
}

// Starts from a copy of the model's draft and overwrites only title and values, so everything the
// form does not show is carried along.
void NativeVaultEditorView::pullDraft()
{
    NativeVaultItem draft = model_.draft();
    draft.title = title_->text();
    // An empty box has two meanings. A plain field that held "abc" and was emptied becomes an
    // empty string, a real change; a plain field that never had a value stays unset.
    for (size_t i = 0; i < editors_.size() && i < draft.fields.size(); ++i) {
        const QString text = editors_[i]->text();
        // A secret left empty stays unchanged; it is not sent as an empty value.
        if (text.isEmpty() && (draft.fields[i].concealed || !draft.fields[i].value))
            draft.fields[i].value.reset();
        else
            draft.fields[i].value = text;
    }
    // A changed signal raised inside setDraft() reaches render() at once. With the flag set, it
    // refreshes only the Save button and leaves the text and cursor the user is working with
    // alone.
    syncing_ = true;
    model_.setDraft(std::move(draft));
    syncing_ = false;
}

void NativeVaultEditorView::render()
{
    if (syncing_) {
        save_->setEnabled(!model_.saveDisabled());
        return;
    }
    loadingForm_->setVisible(model_.loadingPreset());
    // Fields come and go with the server's form; values follow the draft (wiped ones empty).
    const auto& fields = model_.draft().fields;
    // The rebuild has to come before the loop, which indexes the draft's fields by editor position
    // and relies on equal counts.
    if (fields.size() != editors_.size())
        buildFields();
    for (size_t i = 0; i < editors_.size(); ++i) {
        const QString value = fields[i].value.value_or(QString());
        // Setting the text moves the cursor to the end and drops the undo history, so it is done
        // only for a real difference.
        if (editors_[i]->text() != value)
            editors_[i]->setText(value);
    }
    if (title_->text() != model_.draft().title)
        title_->setText(model_.draft().title);
    notice_->setVisible(model_.error().has_value());
    if (model_.error()) {
        // The notice gets its text at construction, so it is made anew for each render with an
        // error. Deleting it first also takes it out of the column, and the new one goes in just
        // above the closing stretch.
        delete notice_;
        notice_ = new MiniDesignNotice(model_.noticeTitle(), *model_.error(), QStringLiteral("exclamationmark.circle"), this);
        column_->insertWidget(column_->count() - 1, notice_);
    }
    save_->setBusy(model_.busy());
    save_->setEnabled(!model_.saveDisabled());
    title_->setEnabled(!model_.busy());
}

// Does nothing without a client. The token is read once, so the request and the test that goes
// with it refer to the same account.
void NativeVaultEditorView::save()
{
    const auto token = session_.token();
    if (!session_.services().client)
        return;
    VaultSession& session = session_;
    model_.save(token, *session_.services().client, [&session, token] { return session.token() == token; });
}

void NativeVaultEditorView::cancel()
{
    if (!model_.hasChanges()) {
        emit closeRequested();
        return;
    }
    auto* alert = new KitAlert(QStringLiteral("Discard unsaved changes?"), QString(), this);
    QAbstractButton* discard = alert->addButton(QStringLiteral("Discard changes"), KitAlert::Role::destructive);
    alert->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the question in any way other than the discard button keeps the editor open with its
    // draft.
    connect(alert, &QDialog::finished, this, [this, alert, discard] {
        if (alert->clickedButton() == discard)
            emit closeRequested();
    });
    alert->open();
}

} // namespace tessary
