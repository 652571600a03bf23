/*
 * Keeps the dictation screens over a window in step with the model and the application state. A
 * model change runs sync(), which handles the ready screen and the alert; a change of either of
 * two AppState fields runs syncSheet(). These methods compare what is wanted with what exists,
 * then create or remove the widget, so repeated calls do no harm. Links and buttons do not touch
 * the sheet directly: they set the state, and the sheet follows from its change signal.
 */
#include "Tessary/app/QuilletIntegration.h"

#include "Tessary/app/SettingsRoutes.h"
#include "Tessary/features/dictation/DesktopGlobalDictation.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/features/dictation/ui/KeyboardReadyView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "TessaryCore/dictation/QuilletLink.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr const char* consentMessage = "Quibb sends your dictation audio, text, and personal vocabulary to Tessary and "
                                       "OpenAI to transcribe speech and apply writing styles.";

} // namespace

QuilletIntegration::QuilletIntegration(QWidget* window, AppState* state, QuilletModel* model,
                                       DesktopGlobalDictation* dictation, QObject* parent)
    : QObject(parent), window_(window), state_(state), model_(model), dictation_(dictation)
{
    // Resizes of the window are watched because the ready screen is laid over it without a layout.
    if (window_)
        window_->installEventFilter(this);
    if (model_)
        connect(model_, &QuilletModel::changed, this, &QuilletIntegration::sync);
    if (state_) {
        connect(state_, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::showQuillet || field == AppState::Field::quilletShowRecents)
                syncSheet();
        });
    }
    // Picks up whatever the model already asks for, since no signal will come for that.
    sync();
}

QuilletIntegration::~QuilletIntegration()
{
    // These widgets are created with the window as parent, not this object, so they would
    // otherwise outlive it. The guarded pointers are null if the window has already deleted them.
    delete sheet_;
    delete ready_;
    delete alert_;
}

bool QuilletIntegration::handleURL(const QUrl& url, AppState& state, QuilletModel* model)
{
    if (!claims(url))
        return false;
    const auto link = QuilletLink::parse(url);
    if (!link)
        return true;
    // Access has to be known to be true; an undecided value is refused just like false. The link
    // still counts as consumed.
    if (!state.token() || !state.hasCompletedOnboarding() || state.accessAllowed() != std::optional<bool>(true))
        return true;
    switch (*link) {
    case QuilletLink::app:
        // The root is chosen before the sheet is shown, because a change of either field runs
        // syncSheet(). The other order could build the sheet on the old root and then replace it.
        state.setQuilletShowRecents(false);
        state.setShowQuillet(true);
        break;
    case QuilletLink::recents:
        state.setQuilletShowRecents(true);
        state.setShowQuillet(true);
        break;
    case QuilletLink::activate:
        if (model)
            model->acceptActivation();
        break;
    case QuilletLink::dictate:
    case QuilletLink::signin: break;
    }
    return true;
}

bool QuilletIntegration::claims(const QUrl& url)
{
    return url.scheme().compare(QStringLiteral("tessaryhq"), Qt::CaseInsensitive) == 0
           && url.host().compare(QStringLiteral("quillet"), Qt::CaseInsensitive) == 0;
}

bool QuilletIntegration::alertPresented(bool showVoiceConsent, bool resumeMacSetup, bool practice, bool problem)
{
    // A problem shows in every case, while consent gives way to a resumed setup or a practice.
    // Consent with practice and no problem, for example, gives false.
    return (showVoiceConsent && !resumeMacSetup && !practice) || problem;
}

void QuilletIntegration::sceneEnteredBackground()
{
    if (!model_)
        return;
    model_->setShowKeyboardReturnHint(false);
    model_->analytics().flush();
}

bool QuilletIntegration::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize && ready_)
        ready_->setGeometry(window_->rect());
    // The resize is only observed, never consumed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

void QuilletIntegration::sync()
{
    syncReady();
    syncAlert();
}

void QuilletIntegration::syncReady()
{
    const bool wanted = model_ && window_ && model_->showKeyboardReturnHint();
    if (wanted && !ready_) {
        ready_ = new KeyboardReadyView(model_, window_);
        ready_->setGeometry(window_->rect());
        ready_->show();
        ready_->raise();
    } else if (!wanted && ready_) {
        ready_->hide();
        // Deletion is deferred because the change may have started in the view's own code. The
        // pointer is cleared at once so that the next sync sees no view.
        ready_->deleteLater();
        ready_ = nullptr;
    }
}

void QuilletIntegration::syncSheet()
{
    const bool wanted = state_ && state_->showQuillet();
    const bool recents = state_ && state_->quilletShowRecents();
    if (!wanted) {
        if (sheet_) {
            QDialog* sheet = sheet_;
            // Forgotten and disconnected before it is hidden, so the old sheet can no longer reach
            // the finished handler and write to the state.
            sheet_ = nullptr;
            sheet->disconnect(this);
            sheet->hide();
            sheet->deleteLater();
        }
        return;
    }
    // The right root is already up; rebuilding would throw away the pages pushed on it.
    if (sheet_ && sheetShowsRecents_ == recents)
        return;
    if (!sheet_) {
        // The kit's sheet, its bar the settings stack's own.
        auto* sheet = new KitSheet(window_, QSize(640, 720));
        sheet->setBarShown(false);
        sheet_ = sheet;
        sheet_->setWindowTitle(QStringLiteral("Dictation"));
        (new ScreenEnvironment(state_, nullptr, {}, sheet_))->install(sheet_);
        // Closing the sheet by the window's own means is "Done" too.
        connect(sheet_, &QDialog::finished, this, [this] {
            // Lowering the flag is enough: the state's change signal brings syncSheet() back to
            // remove the sheet.
            if (state_)
                state_->setShowQuillet(false);
        });
    }
    // When only the root changes, the open sheet is kept and just its stack is swapped.
    if (sheetStack_) {
        sheetStack_->hide();
        sheetStack_->deleteLater();
    }
    sheetShowsRecents_ = recents;
    const SettingsDestination root = recents ? SettingsDestination::quilletRecents : SettingsDestination::quillet;
    QWidget* rootPage = SettingsRoutes::page(root, sheet_);
    sheetStack_ = new NavigationStack(
        rootPage,
        [](const NavigationEntry& entry, QWidget* parent) -> QWidget* {
            // Only settings destinations have a page here; any other kind of entry gives null.
            const auto* destination = std::get_if<SettingsDestination>(&entry);
            return destination ? SettingsRoutes::page(*destination, parent) : nullptr;
        },
        NavigationStack::Bar::always, sheet_);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("quillet.done"));
    done->setFlat(true);
    connect(done, &QPushButton::clicked, this, [this] {
        if (state_)
            state_->setShowQuillet(false);
    });
    sheetStack_->setRootLeadingItem(done);
    sheet_->setContent(sheetStack_, KitSheet::Content::fills);
    if (!sheet_->isVisible())
        sheet_->open();
}

void QuilletIntegration::syncAlert()
{
    if (!model_)
        return;
    const bool practice = model_->current() && model_->current()->practiceID.has_value();
    const bool wanted =
        alertPresented(model_->showVoiceConsent(), model_->resumeMacSetup(), practice, model_->problem().has_value());
    // Consent decides the kind of alert, so when a problem is set as well the consent text is the
    // one shown.
    const bool consent = model_->showVoiceConsent();
    // An alert of the wrong kind is taken down as well as an unwanted one, and its replacement is
    // built further down in the same call.
    if (alert_ && (!wanted || alertIsConsent_ != consent)) {
        KitAlert* alert = alert_;
        alert_ = nullptr;
        alert->disconnect(this);
        alert->hide();
        alert->deleteLater();
    }
    if (!wanted || alert_ || !window_)
        return;
    alertIsConsent_ = consent;
    alert_ = consent ? new KitAlert(QStringLiteral("Enable Dictation?"), QString::fromUtf8(consentMessage), window_)
                     : new KitAlert(QStringLiteral("Couldn’t finish"), model_->problem().value_or(QString()), window_);
    // Both stay null for a failure alert, which is how the finished handler tells the two kinds
    // apart.
    QAbstractButton* go = nullptr;
    QAbstractButton* notNow = nullptr;
    if (consent) {
        go = alert_->addButton(QStringLiteral("Continue"), KitAlert::Role::confirm);
        notNow = alert_->addButton(QStringLiteral("Not Now"), KitAlert::Role::cancel);
    } else {
        alert_->addButton(QStringLiteral("OK"), KitAlert::Role::confirm);
    }
    KitAlert* alert = alert_;
    connect(alert, &QDialog::finished, this, [this, alert, go, notNow] {
        QAbstractButton* chosen = alert->clickedButton();
        alert->deleteLater();
        // Has to be null before the model calls below: they can emit changed and re-enter
        // syncAlert(), which would take the finished alert for one still open.
        alert_ = nullptr;
        if (!model_)
            return;
        QPointer<QuilletModel> model = model_;
        if (go && chosen == go) {
            model->answerVoiceConsent();
            if (model->resumeMacSetup()) {
                // Lowered before the setup starts, so the same request is not taken up twice.
                model->setResumeMacSetup(false);
                if (dictation_)
                    dictation_->startSetup();
            }
        } else if (notNow && (chosen == notNow || !chosen)) {
            // Closing the consent alert without pressing a button counts as Not Now.
            model->setResumeMacSetup(false);
            model->cancelLiveStream();
            model->setShowVoiceConsent(false);
        }
        // Any way out of the alert clears the failure.
        if (model)
            model->setProblem(std::nullopt);
    });
    // Returns at once; the answer arrives through the finished handler, which must therefore be
    // connected first.
    alert->open();
}

} // namespace tessary
