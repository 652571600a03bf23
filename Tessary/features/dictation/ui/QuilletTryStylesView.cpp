/*
 * Lays out a form that tries a writing style on a sample text and keeps it in step with one state
 * object. Edits and clicks go into state_; its changed signal runs refresh, which writes the state
 * back into the widgets and builds the result area anew. As data flows both ways, each write-back
 * is guarded: a signal blocker for the text, the filling_ flag for the picker. The consent
 * question is an alert that opens and closes as the state asks for it, and its answer goes back to
 * the state.
 */
#include "Tessary/features/dictation/ui/QuilletTryStylesView.h"

#include "Tessary/features/dictation/ui/DictationLayouts.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QComboBox>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tessary {

QuilletTryStylesView::QuilletTryStylesView(QuilletModel* model, QWidget* parent) : QWidget(parent)
{
    // The state is a child of the view and goes with it, so the callbacks below can use state_ as
    // long as the view lives.
    state_ = new QuilletTryStyles(model, this);
    MiniAppDetailPage* page = fillWithPage(this, QStringLiteral("Try Styles"), MiniDesignPageLayout::form);
    page->column()->setSpacing(16);

    text_ = new QPlainTextEdit(state_->text());
    text_->setPlaceholderText(QStringLiteral("Your text"));
    text_->setObjectName(QStringLiteral("style.preview.text"));
    const int line = text_->fontMetrics().lineSpacing();
    // Five to ten lines of text plus 12 pixels: at a line spacing of 16 the field is between 92
    // and 172 pixels high.
    text_->setMinimumHeight(line * 5 + 12);
    text_->setMaximumHeight(line * 10 + 12);
    page->column()->addWidget(new MiniDesignField(QStringLiteral("Text to preview"), Qt::AlignBaseline, text_));
    picker_ = new QComboBox;
    picker_->setObjectName(QStringLiteral("style.preview.style"));
    page->column()->addWidget(new MiniDesignField(QStringLiteral("Style"), Qt::AlignVCenter, picker_));
    preview_ = new MiniDesignAction(QStringLiteral("Preview"), std::nullopt, MiniDesignActionKind::primary, false,
                                    std::nullopt, std::nullopt, [this] { state_->preview(); });
    preview_->setObjectName(QStringLiteral("style.preview"));
    page->column()->addWidget(preview_);
    results_ = new QWidget;
    results_->setLayout(new QVBoxLayout);
    results_->layout()->setContentsMargins(0, 0, 0, 0);
    results_->layout()->setSpacing(12);
    page->column()->addWidget(results_);
    page->column()->addStretch();

    connect(text_, &QPlainTextEdit::textChanged, this, [this] { state_->setText(text_->toPlainText()); });
    // The picker's rows stand in the order of styles(), so the row index finds the style. Clearing
    // and filling the picker move its index too; filling_ keeps those moves from being taken for
    // the user's choice.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        const std::vector<DictationStyle> styles = state_->styles();
        // An emptied combo box reports -1, and the list is read afresh here, so both ends are
        // checked before indexing.
        if (index >= 0 && index < static_cast<int>(styles.size()))
            state_->setStyle(styles[static_cast<size_t>(index)]);
    });
    connect(state_, &QuilletTryStyles::changed, this, &QuilletTryStylesView::refresh);
    fillPicker();
    refresh();
}

// Finds the button by object name because refresh builds it anew with each result; null while no
// output shows.
QAbstractButton* QuilletTryStylesView::useStyleButton() const
{
    return results_->findChild<QAbstractButton*>(QStringLiteral("style.use"));
}

void QuilletTryStylesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimizing, and keeps the preview.
    // A hide by the application, such as leaving the page, resets it.
    if (!event->spontaneous())
        state_->reset();
}

void QuilletTryStylesView::fillPicker()
{
    filling_ = true;
    picker_->clear();
    // Row 0 stays chosen if no style equals the state's.
    int chosen = 0;
    int index = 0;
    for (const DictationStyle& style : state_->styles()) {
        picker_->addItem(style.title(), style.id());
        if (style == state_->style())
            chosen = index;
        ++index;
    }
    picker_->setCurrentIndex(chosen);
    filling_ = false;
}

void QuilletTryStylesView::refresh()
{
    // While the user types, the state already holds the same text and nothing is written. Without
    // the comparison setPlainText would send the cursor to the start at each key; the blocker
    // keeps the write from coming back through textChanged.
    if (text_->toPlainText() != state_->text()) {
        const QSignalBlocker block(text_);
        text_->setPlainText(state_->text());
    }
    if (picker_->count() != static_cast<int>(state_->styles().size()))
        fillPicker();
    preview_->setBusy(state_->busy());
    preview_->setEnabled(state_->previewEnabled());

    QLayout* layout = results_->layout();
    emptyLayout(layout);
    if (const auto& output = state_->output()) {
        auto* shown = new MiniDesignLabel(*output, MiniDesignText::font(TextStyle::body), Palette::primaryText());
        shown->setWordWrap(true);
        shown->setObjectName(QStringLiteral("style.output"));
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(shown);
        auto* use = new MiniDesignAction(QStringLiteral("Use Style"), std::nullopt, MiniDesignActionKind::secondary,
                                         false, std::nullopt, std::nullopt, [this] { state_->useStyle(); });
        use->setObjectName(QStringLiteral("style.use"));
        layout->addWidget(use);
    }
    if (const auto& error = state_->error())
        layout->addWidget(
            new MiniDesignNotice(QStringLiteral("Couldn’t preview"), *error, QStringLiteral("info.circle")));

    // The state may change several times while consent is pending; the check of alert_ keeps a
    // single alert open.
    if (state_->consent() && !alert_) {
        alert_ = new KitAlert(QStringLiteral("Enable Dictation?"),
                              QStringLiteral("Quibb sends your dictation audio, text, and personal vocabulary to "
                                             "Tessary and OpenAI to transcribe speech and apply writing styles."),
                              this);
        QAbstractButton* go = alert_->addButton(QStringLiteral("Continue"), KitAlert::Role::confirm);
        alert_->addButton(QStringLiteral("Not Now"), KitAlert::Role::cancel);
        KitAlert* alert = alert_;
        connect(alert, &QDialog::finished, this, [this, alert, go] {
            // Closing the alert in another way than "Continue", Escape included, counts as
            // declining.
            const bool accepted = alert->clickedButton() == go;
            alert->deleteLater();
            // Cleared before the state gets its answer: if the answer makes the state report a
            // change, refresh must not find an alert that has already finished.
            alert_ = nullptr;
            if (accepted)
                state_->answerConsent();
            else
                state_->declineConsent();
        });
        alert->open();
    } else if (!state_->consent() && alert_) {
        KitAlert* alert = alert_;
        alert_ = nullptr;
        // The state withdrew the question. reject() emits finished, so the handler above is cut
        // off first; otherwise it would decline consent on the user's behalf. The deletion it
        // would have done follows here.
        alert->disconnect(this);
        alert->reject();
        alert->deleteLater();
    }
}

} // namespace tessary
