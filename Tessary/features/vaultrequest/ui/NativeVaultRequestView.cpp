/*
 * Shows one vault request as a form and keeps it in step with the screen object, which holds the
 * draft, the code and the submission. A `changed` signal leads to sync(), which compares a short
 * signature of the state with the one last built: a difference rebuilds the column, otherwise the
 * existing fields just read their values again. Edits go the other way, through bindings that call
 * the screen's setters, and the action button calls submit(). The screen's secrets are cleared
 * when the form is hidden by the program, goes to the background or is destroyed.
 */
#include "Tessary/features/vaultrequest/ui/NativeVaultRequestView.h"

#include "Tessary/features/vaultrequest/ui/NativeVerificationFields.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Content = NativeVaultRequestScreen::Content;

// The opaque layer over the form while the window is not in use.
void paintCover(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, vaultBackgroundColor().current());
}

QFont headingFont()
{
    return MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
}

// The watercolour page under the scrolled form: the canvas takes no input, so it lies behind the
// scroll area rather than holding the form.
class CanvasPage : public QWidget {
public:
    CanvasPage(QScrollArea* scroll, QWidget* parent = nullptr)
        : QWidget(parent), canvas_(new WatercolorCanvas(false, this)), scroll_(scroll)
    {
        // The scroll area becomes a sibling of the canvas, so both are children of this page and
        // their stacking order decides which is in front.
        scroll_->setParent(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        // An opaque scroll area would hide the watercolour behind it.
        makeSeeThrough(scroll_);
        canvas_->lower();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // No layout manages the two siblings, so both get the full rectangle by hand on each
        // resize.
        canvas_->setGeometry(rect());
        scroll_->setGeometry(rect());
    }

private:
    WatercolorCanvas* canvas_;
    QScrollArea* scroll_;
};

// A heading with a symbol before it ("checkmark.circle" and "Saved to vault").
QWidget* symbolLabel(const QString& symbol, const QString& text)
{
    auto* row = new QWidget;
    auto* layout = flatRow(row, 10);
    auto* icon = new QLabel;
    setSymbolPicture(icon, symbol, Palette::primaryText(), 22, 26);
    layout->addWidget(icon);
    auto* label = new MiniDesignLabel(text, headingFont(), Palette::primaryText());
    label->setAccessibleName(text);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// Builds the fixed parts once: bar, scrolled column and cover. What depends on the request's state
// goes into column_, which rebuild() fills. The signals are connected before the closing sync().
NativeVaultRequestView::NativeVaultRequestView(NativeVaultRequestScreen* screen, std::function<void()> dismiss,
                                               QWidget* parent)
    : MiniAppPage(screen, parent), screen_(screen), dismiss_(std::move(dismiss)),
      title_(new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 Palette::primaryText())),
      close_(new KitSymbolButton(QStringLiteral("xmark"), TextStyle::body, vaultAccentColor(), 44)),
      scroll_(new QScrollArea), column_(nullptr), cover_(new KitSurface(paintCover, this, {})),
      phase_(new ScenePhaseWatcher(this))
{
    screen_->attach(this);
    setAccessibleName(QStringLiteral("Vault request"));
    auto* layout = flatColumn(this, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 12, 6);
    close_->setAccessibleName(QStringLiteral("Close"));
    bar->addWidget(close_);
    bar->addStretch();
    title_->setAlignment(Qt::AlignCenter);
    bar->addWidget(title_);
    bar->addStretch();
    // The empty 44 mirrors the close button, built with size 44, on the other side; with equal
    // stretches around it the title then stands in the middle of the bar.
    bar->addSpacing(44);
    layout->addLayout(bar);

    auto* form = new QWidget;
    form->setAttribute(Qt::WA_TranslucentBackground);
    auto* page = new QVBoxLayout(form);
    page->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    column_ = paddedColumn(content, {24, 24, 24, 24}, 24);
    page->addWidget(readableWidth(content, MiniDesignPageLayout::form));
    // The form is stretched to the viewport's height, so spare room has to go below the content
    // and not between its parts.
    page->addStretch();
    scroll_->setWidget(form);
    // The form follows the viewport's width, which is why the horizontal bar can be switched off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(new CanvasPage(scroll_), 1);

    cover_->hide();
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (dismiss_)
            dismiss_();
    });
    connect(screen_, &NativeVaultRequestScreen::changed, this, &NativeVaultRequestView::sync);
    connect(phase_, &ScenePhaseWatcher::phaseChanged, this, &NativeVaultRequestView::setScenePhase);
    // built_ is still empty here while a signature has at least its separators, so this first call
    // always builds the column.
    sync();
}

NativeVaultRequestView::~NativeVaultRequestView()
{
    // The screen must still exist when this runs, so it may not be deleted before the view.
    screen_->clearSecrets();
}

NativeVaultPresetFields* NativeVaultRequestView::presetFields() const
{
    return presetFields_;
}

NativeVerificationFields* NativeVaultRequestView::verificationFields() const
{
    return verificationFields_;
}

MiniDesignAction* NativeVaultRequestView::action() const
{
    return action_;
}

// A widget inside a hidden form reports itself as not visible, so for a hidden form the last phase
// answers instead of the cover. Example: hidden with the phase at background gives true; visible
// with the cover hidden gives false.
bool NativeVaultRequestView::covered() const
{
    return cover_->isVisible() || (!isVisible() && shownPhase_ != ScenePhase::active);
}

void NativeVaultRequestView::setScenePhase(ScenePhase phase)
{
    shownPhase_ = phase;
    // Only the background phase clears secrets. Any other phase that is not active just covers the
    // form, and they are still there when the user returns.
    if (phase == ScenePhase::background)
        screen_->clearSecrets();
    cover_->setVisible(phase != ScenePhase::active);
    cover_->setGeometry(rect());
    // The cover is created before the bar and the page become children, so they stack above it
    // until it is raised.
    cover_->raise();
}

void NativeVaultRequestView::hideEvent(QHideEvent* event)
{
    MiniAppPage::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and keeps
    // the secrets. A hide made by the program clears them.
    if (!event->spontaneous())
        screen_->clearSecrets();
}

void NativeVaultRequestView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cover_->setGeometry(rect());
}

// Names what decides the shape of the column: content, error, preset and verification site. The
// typed code and the draft are left out, since a rebuild at each keystroke would destroy the field
// being typed in. The error is included because its label is made only in rebuild(). Example:
// content 2 without error, preset or verification gives "2|-||".
QString NativeVaultRequestView::signature() const
{
    const NativeVaultRequestScreen& s = *screen_;
    return QStringList{QString::number(int(s.content())), s.error().value_or(QStringLiteral("-")),
                       s.preset() ? s.preset()->id : "", s.verification() ? s.verification()->website : ""}
        .join(u'|');
}

bool NativeVaultRequestView::event(QEvent* event)
{
    // While the form has the focus, Escape is its own: a window shortcut on the same key would make
    // the key ambiguous.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        // Once the override is accepted, Qt sends the key as an ordinary press, and
        // keyPressEvent() handles it.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void NativeVaultRequestView::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the form as its close button does, and not while a submission is in flight.
    if (event->matches(QKeySequence::Cancel)) {
        if (close_->isEnabled() && dismiss_)
            dismiss_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NativeVaultRequestView::sync()
{
    const NativeVaultRequestScreen& s = *screen_;
    const auto focusInside = [this] { return hasFocus() || isAncestorOf(QApplication::focusWidget()); };
    // Read before anything changes, because rebuild() may remove the focused control and the
    // question could no longer be answered.
    const bool hadFocus = focusInside();
    title_->setText(s.navigationTitle());
    title_->setAccessibleName(s.navigationTitle());
    const QString now = signature();
    if (now != built_) {
        // Stored before building, so a sync() reached from within rebuild() with the same state
        // does not build again.
        built_ = now;
        rebuild();
    } else {
        if (presetFields_)
            presetFields_->refresh();
        if (verificationFields_)
            verificationFields_->refresh();
    }
    if (action_) {
        // The busy and enabled states are not part of the signature, so the existing button is
        // updated here at each sync.
        action_->setBusy(s.busy());
        action_->setEnabled(s.actionEnabled());
    }
    // Nothing of the form takes input while a submission is in flight.
    scroll_->setEnabled(!s.busy());
    // This also holds back Escape, which keyPressEvent() lets through only while the button is
    // enabled.
    close_->setEnabled(!s.busy());
    // A control that had the focus may be gone or disabled now: the keyboard stays with the form (its
    // Escape closes it) rather than moving to the window behind.
    if (hadFocus && !focusInside())
        setFocus(Qt::OtherFocusReason);
}

// Replaces the whole content of the column for the current state. The order is fields, error,
// action, then the detail text and, after a failure, the retry button.
void NativeVaultRequestView::rebuild()
{
    emptyLayout(column_);
    // Reset by hand, so that nothing reaches the old widgets through these pointers while new ones
    // are made, or in a state that has none.
    presetFields_ = nullptr;
    verificationFields_ = nullptr;
    action_ = nullptr;
    NativeVaultRequestScreen& s = *screen_;
    // Shared by the two states that can be submitted; the error stands directly above the button.
    const auto addAction = [&] {
        if (s.error()) {
            auto* error =
                new MiniDesignLabel(*s.error(), MiniDesignText::font(TextStyle::footnote), Palette::systemRed());
            error->setAccessibleName(*s.error());
            column_->addWidget(error);
        }
        action_ = new MiniDesignAction(s.actionTitle(), std::nullopt, MiniDesignActionKind::primary, s.busy(),
                                       vaultAccentColor(), Palette::background(), [this] { screen_->submit(); });
        action_->setAccessibleName(s.actionTitle());
        column_->addWidget(action_);
    };
    switch (s.content()) {
    case Content::verification:
        // The binding reads and writes the screen's code directly, so the screen's copy is the one
        // that counts. The icon loader captures the screen itself and not this view.
        verificationFields_ = new NativeVerificationFields(
            *s.verification(), s.link().environment,
            KitBinding<QString>{[this] { return screen_->code(); },
                                [this](const QString& code) { screen_->setCode(code); }},
            [screen = screen_](QString path, AppEnvironment environment, CancellationToken cancel) {
                return screen->icon(std::move(path), environment, std::move(cancel));
            });
        column_->addWidget(verificationFields_);
        addAction();
        break;
    case Content::preset:
        presetFields_ = new NativeVaultPresetFields(
            KitBinding<NativeVaultItem>{[this] { return screen_->draft(); },
                                        [this](const NativeVaultItem& draft) { screen_->setDraft(draft); }},
            s.preset()->id, true, false);
        column_->addWidget(presetFields_);
        addAction();
        break;
    case Content::loading: {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new ProgressSpinner(20, Palette::secondaryText()));
        auto* label = new MiniDesignLabel(s.heading(), MiniDesignText::font(TextStyle::body), Palette::secondaryText());
        label->setAccessibleName(s.heading());
        line->addWidget(label, 1);
        column_->addWidget(row);
        break;
    }
    case Content::saved:
    case Content::filled: column_->addWidget(symbolLabel(QStringLiteral("checkmark.circle"), s.heading())); break;
    case Content::pageChanged:
    case Content::outcomeUncertain:
    case Content::expired:
    case Content::failed: {
        // These four states have a heading but no fields or action button, so action_ stays null
        // and sync() skips it.
        auto* heading = new MiniDesignLabel(s.heading(), headingFont(), Palette::primaryText());
        heading->setAccessibleName(s.heading());
        column_->addWidget(heading);
        break;
    }
    }
    // The detail belongs to whatever state is shown; in a state with an action it comes below the
    // button.
    if (!s.detail().isEmpty()) {
        auto* detail = new MiniDesignLabel(s.detail(), MiniDesignText::font(TextStyle::body), Palette::primaryText());
        detail->setAccessibleName(s.detail());
        column_->addWidget(detail);
    }
    // Only `failed` offers another attempt; pageChanged, outcomeUncertain and expired show text
    // alone.
    if (s.content() == Content::failed) {
        auto* retry =
            new KitTextButton(QStringLiteral("Try again"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44);
        retry->setAccessibleName(QStringLiteral("Try again"));
        connect(retry, &QAbstractButton::clicked, this, [this] { refresh(); });
        column_->addWidget(retry, 0, Qt::AlignLeft);
    }
    column_->addStretch();
}

} // namespace tessary
