/*
 * Connects the SMS widgets to their stores: each screen object owns one model, feeds it the token
 * and the scene phase, and turns clicks in its view into model calls or pushed pages. The inbox
 * and conversation screens answer their page's questions about what to read through readKey(),
 * hasRead() and read(). The connection and settings screens are instead started and stopped by the
 * show and hide events of their views. The static page() and section() functions create screen and
 * view together and leave the view as owner. Changes of account and assistant name arrive from the
 * app state through followAppState().
 */
#include "Tessary/features/sms/SmsScreens.h"

#include "Tessary/features/sms/ui/NativePhoneSettingsSection.h"
#include "Tessary/features/sms/ui/NativeSMSConnectionView.h"
#include "Tessary/features/sms/ui/NativeSMSThreadView.h"
#include "Tessary/features/sms/ui/NativeSMSView.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"
#include "TessaryCore/messaging/PhoneSettingsStore.h"
#include "TessaryCore/messaging/SmsConnectionStore.h"

#include <QVBoxLayout>

namespace tessary {

namespace {

// Returns a function, not a token: the app state is asked at each call, so a model made before a
// change of account gets the new token. Once the app state is destroyed the answer is nullopt.
std::function<std::optional<QString>()> tokensOf(const SmsServices& services)
{
    return [state = services.appState]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
}

// Another account and another name of the assistant, from the app state.
template <typename OnToken, typename OnName>
void followAppState(QObject* screen, const SmsServices& services, OnToken onToken, OnName onName)
{
    if (!services.appState)
        return;
    // The screen is the connection's context object, so the callbacks, which capture it, stop with
    // its destruction.
    QObject::connect(services.appState, &AppState::didChange, screen, [onToken, onName](AppState::Field field) {
        if (field == AppState::Field::token)
            onToken();
        else if (field == AppState::Field::assistantPreferences)
            onName();
    });
}

} // namespace

// The argument is moved into services_ here, which is why the derived constructors build their
// models from services_ and not from their own parameter.
SmsPageScreen::SmsPageScreen(SmsServices services) : services_(std::move(services))
{
    followAppState(
        this, services_, [this] { accountMoved(); }, [this] { emit nameChanged(); });
}

// ---- inbox ----

SmsInboxScreen::SmsInboxScreen(SmsServices services)
    : SmsPageScreen(std::move(services)),
      model_({services_.sms, services_.numbers, services_.identities, services_.clock, tokensOf(services_)})
{
}

SmsInboxScreen::~SmsInboxScreen() = default;

NativeSMSView* SmsInboxScreen::page(SmsServices services, QWidget* parent)
{
    return pageOf<NativeSMSView>(new SmsInboxScreen(std::move(services)), parent);
}

QString SmsInboxScreen::readKey() const
{
    return model_.loadKey();
}

bool SmsInboxScreen::hasRead(const QString& key) const
{
    return model_.hasRead(key);
}

void SmsInboxScreen::read(bool again, CancellationToken cancel)
{
    // The cancellation token reaches the model just for a keyed read; a repeated read goes through
    // refresh() without it.
    if (again)
        model_.refresh();
    else
        model_.read(std::move(cancel));
}

void SmsInboxScreen::setPhase(ScenePhase phase)
{
    // The model takes the change before runKeyed(), so readKey() and hasRead() answer from the new
    // state. Searching and retrying keep the same order.
    model_.setPhase(phase);
    runKeyed();
}

void SmsInboxScreen::search(const QString& query)
{
    model_.setQuery(query);
    runKeyed();
}

void SmsInboxScreen::refresh()
{
    // Goes through the page and not straight to the model; with no page there is nothing to
    // refresh.
    if (MiniAppPage* shown = MiniAppScreen::page())
        shown->refresh();
}

void SmsInboxScreen::retry()
{
    model_.retryLoad();
    runKeyed();
}

void SmsInboxScreen::retryNumber()
{
    model_.loadNumber();
}

void SmsInboxScreen::more()
{
    model_.loadThreads(true);
}

void SmsInboxScreen::openThread(int row)
{
    MiniAppPageStack* stack = MiniAppPageStack::of(MiniAppScreen::page());
    // The row comes from the view and is checked against the current list: with 3 threads, rows 0
    // to 2 open and -1 or 3 does nothing.
    if (!stack || row < 0 || row >= int(model_.threads().size()))
        return;
    // The peer is copied out because the list can change while the conversation is open. The
    // callback below then finds the thread by peer, where a row number might have come to mean
    // another thread.
    const QString peer = model_.threads()[size_t(row)].peer;
    // The conversation keeps the callback and may outlast the inbox, so the inbox is held weakly.
    QPointer<SmsInboxScreen> self(this);
    auto* thread = SmsThreadScreen::page(services_, peer, model_.matchedName(peer), [self, peer] {
        if (self)
            self->model_.markThreadRead(peer);
    });
    stack->push(thread, thread->title());
}

void SmsInboxScreen::openSetup()
{
    MiniAppPage* shown = MiniAppScreen::page();
    if (!shown)
        return;
    // A page outside a session may open the setup; a page inside one may do so just while the
    // session is presented.
    if (const NativeMiniAppSession* session = NativeMiniAppSession::of(shown); session && !session->isPresented())
        return;
    if (MiniAppPageStack* stack = MiniAppPageStack::of(shown))
        stack->push(SmsConnectionScreen::page(services_), NativeSMSConnectionView::title());
}

// ---- conversation ----

SmsThreadScreen::SmsThreadScreen(SmsServices services, QString peer, std::function<void()> onRead)
    : SmsPageScreen(std::move(services)),
      model_(*services_.sms, std::move(peer), tokensOf(services_), std::move(onRead))
{
}

SmsThreadScreen::~SmsThreadScreen() = default;

NativeSMSThreadView* SmsThreadScreen::page(SmsServices services, QString peer, std::optional<QString> displayName,
                                           std::function<void()> onRead, QWidget* parent)
{
    return pageOf<NativeSMSThreadView>(new SmsThreadScreen(std::move(services), std::move(peer), std::move(onRead)),
                                       std::move(displayName), parent);
}

QString SmsThreadScreen::readKey() const
{
    return model_.taskKey();
}

bool SmsThreadScreen::hasRead(const QString& key) const
{
    return model_.hasRead(key);
}

void SmsThreadScreen::read(bool again, CancellationToken cancel)
{
    // The repeated read passes false so that it doesn't mark the conversation as read; the keyed
    // read goes through refreshTask() and can be cancelled.
    if (again)
        model_.load(false);
    else
        model_.refreshTask(std::move(cancel));
}

void SmsThreadScreen::setPhase(ScenePhase phase)
{
    model_.setPhase(phase);
    runKeyed();
}

void SmsThreadScreen::readAgain()
{
    if (MiniAppPage* shown = MiniAppScreen::page())
        shown->refresh();
}

QCoro::Task<std::optional<QString>> SmsThreadScreen::older()
{
    return model_.loadOlder();
}

void SmsThreadScreen::markRead()
{
    model_.markRead();
}

void SmsThreadScreen::ask()
{
    // The handoff is built just when there is a handler to take it.
    if (services_.onAsk)
        services_.onAsk(model_.askAboutThread());
}

void SmsThreadScreen::open(const QUrl& url)
{
    if (services_.openURL)
        services_.openURL(url);
}

// ---- connection ----

SmsConnectionScreen::SmsConnectionScreen(SmsServices services) : services_(std::move(services))
{
    // Without a number store model_ stays null, and the methods below check for that. The phase is
    // looked up at each call and counts as background until watchPhase() has supplied a watcher.
    if (services_.numberStore)
        model_ =
            std::make_unique<SmsConnectionStore>(*services_.numberStore, *services_.clock, tokensOf(services_),
                                                 [this] { return phase_ ? phase_->phase() : ScenePhase::background; });
    // A new token triggers a read just while the page is visible; a hidden page is left to
    // shown(), which starts the model again. The change of name is ignored here, since the view
    // asks for the name whenever it renders.
    followAppState(
        this, services_,
        [this] {
            if (model_ && page_ && page_->isVisible())
                model_->load();
        },
        [] {});
}

SmsConnectionScreen::~SmsConnectionScreen() = default;

NativeSMSConnectionView* SmsConnectionScreen::page(SmsServices services, QWidget* parent)
{
    // The view's constructor uses the screen, so the screen has to exist first. Reparenting it to
    // the view afterwards ties their lifetimes: the screen is deleted with the view's children,
    // after the view's own destructor body has run.
    auto* screen = new SmsConnectionScreen(std::move(services));
    auto* view = new NativeSMSConnectionView(*screen, parent);
    screen->page_ = view;
    screen->setParent(view);
    return view;
}

void SmsConnectionScreen::watchPhase(ScenePhaseWatcher* phase)
{
    phase_ = phase;
}

void SmsConnectionScreen::shown()
{
    if (!model_)
        return;
    // Stopping first lets start() begin from a stopped model even if no hidden() came since the
    // last show.
    model_->stop();
    model_->start();
}

void SmsConnectionScreen::hidden()
{
    if (model_)
        model_->stop();
}

void SmsConnectionScreen::readAgain()
{
    if (model_)
        model_->load();
}

void SmsConnectionScreen::copyNumber(const QString& number)
{
    if (services_.pasteboard)
        services_.pasteboard->setText(number, false);
    // The model is told as well, because the view takes the "Copied" label from it.
    if (model_)
        model_->numberCopied();
}

QWidget* SmsConnectionScreen::inbox() const
{
    // Null when the bundle has no inbox function; the view then pushes nothing.
    return services_.inbox ? services_.inbox(services_) : nullptr;
}

QWidget* SmsConnectionScreen::settings() const
{
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::form);
    // The section gets a screen and a model of its own, built from a copy of this bundle. The
    // stretch after it keeps it at the top of the page.
    page->column()->addWidget(PhoneSettingsScreen::section(services_));
    page->column()->addStretch(1);
    return page;
}

// ---- the number's settings ----

PhoneSettingsScreen::PhoneSettingsScreen(SmsServices services)
    : services_(std::move(services)),
      model_(std::make_unique<PhoneSettingsStore>(PhoneSettingsStore::Services{
          services_.numbers, services_.numberStore.data(), services_.clock, tokensOf(services_),
          [this] { return phase_ ? phase_->phase() : ScenePhase::background; }}))
{
    // Unlike the connection page, this model hears of a new token whether or not the section is
    // showing. It also exists without a number store, so the methods below use it unchecked.
    followAppState(
        this, services_, [this] { model_->tokenChanged(); }, [this] { emit nameChanged(); });
}

PhoneSettingsScreen::~PhoneSettingsScreen() = default;

NativePhoneSettingsSection* PhoneSettingsScreen::section(SmsServices services, QWidget* parent)
{
    // Same order as for the connection page: screen, view, then the view takes the screen.
    auto* screen = new PhoneSettingsScreen(std::move(services));
    auto* view = new NativePhoneSettingsSection(*screen, parent);
    screen->setParent(view);
    return view;
}

void PhoneSettingsScreen::watchPhase(ScenePhaseWatcher* phase)
{
    phase_ = phase;
}

void PhoneSettingsScreen::shown()
{
    model_->start();
}

void PhoneSettingsScreen::hidden()
{
    model_->stop();
}

void PhoneSettingsScreen::readAgain()
{
    model_->load();
}

void PhoneSettingsScreen::copyNumber()
{
    // hasNumber() has to come first, since both the summary and its number are dereferenced next.
    if (model_->hasNumber() && services_.pasteboard)
        services_.pasteboard->setText(*model_->summary()->number, false);
}

QWidget* PhoneSettingsScreen::setupPage()
{
    auto* page = SmsConnectionScreen::page(services_);
    // The section keeps its own copy of the number: what the page changed is read again when it goes,
    // and an activation in progress is then followed here.
    connect(page, &QObject::destroyed, this, [this] { model_->load(); });
    return page;
}

} // namespace tessary
