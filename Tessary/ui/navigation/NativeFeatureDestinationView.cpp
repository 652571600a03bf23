/*
 * Turns a feature id into a child widget: the route, worked out from the id and from whether a
 * token exists, picks a registered factory, and the factory receives a context holding the
 * callbacks that route asks for. Management sheets open through the links; closing one raises a
 * counter in the state and emits it, so a built screen can reload in place. The constructor
 * already builds the content, so a screen registered later appears at the next rebuild.
 */
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include "Tessary/ui/kit/PendingScreen.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

const QStringList& FeatureDestinationState::googleServiceIDs()
{
    static const QStringList ids{QStringLiteral("drive"), QStringLiteral("docs"), QStringLiteral("sheets"),
                                 QStringLiteral("slides"), QStringLiteral("contacts")};
    return ids;
}

void FeatureDestinationState::manageGoogle()
{
    // An id outside the list gives nullopt, which makes the view's manageGoogle stop before it
    // opens a sheet; "docs" is stored and handed on as the service id.
    googleService_ = googleServiceIDs().contains(id_) ? std::optional<QString>(id_) : std::nullopt;
}

void FeatureDestinationState::dismissContactSheet()
{
    manageSource_.reset();
    ++contactRefresh_;
}

void FeatureDestinationState::dismissGoogleSheet()
{
    // Clearing the id lets the next sheet open, since the view refuses while one is set.
    googleService_.reset();
    ++googleRefresh_;
}

namespace {
QHash<int, FeatureScreens::Factory>& factories()
{
    // Built at the first call, so a registration that runs during static initialisation finds a
    // ready map.
    static QHash<int, FeatureScreens::Factory> map;
    return map;
}
} // namespace

void FeatureScreens::add(FeatureScreen screen, Factory factory)
{
    // A second factory for the same screen replaces the first.
    factories().insert(int(screen), std::move(factory));
}

const FeatureScreens::Factory* FeatureScreens::find(FeatureScreen screen)
{
    const auto it = factories().constFind(int(screen));
    // The pointer leads into the hash and holds only until the next add or remove, so use it at
    // once rather than keep it.
    return it == factories().constEnd() ? nullptr : &it.value();
}

void FeatureScreens::remove(FeatureScreen screen)
{
    factories().remove(int(screen));
}

NativeFeatureDestinationView::NativeFeatureDestinationView(QString id, Links links, QWidget* parent)
    : QWidget(parent), state_(std::move(id)), links_(std::move(links))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

FeatureRoute NativeFeatureDestinationView::route() const
{
    // An empty token link counts as signed out. The answer is worked out anew at each call, while
    // built_ keeps the one last built.
    return FeatureRoute::decide(state_.id(), links_.token && links_.token().has_value());
}

void NativeFeatureDestinationView::manageGoogle()
{
    // One Google sheet at a time: the service stays set until the dismissed callback clears it.
    if (state_.googleService())
        return;
    state_.manageGoogle();
    const std::optional<QString> service = state_.googleService();
    if (!service || !links_.manageService)
        return;
    // The callback may run after this view is gone, hence the guarded pointer. The state is reset
    // before the signal, so a slot may open the next sheet straight away.
    QPointer<NativeFeatureDestinationView> self(this);
    links_.manageService(*service, this, [self] {
        if (!self)
            return;
        self->state_.dismissGoogleSheet();
        emit self->externalRefreshChanged(self->state_.googleRefresh());
    });
}

void NativeFeatureDestinationView::manageContacts(NativeContactSource source)
{
    // The saved contacts need no connection; the other two open theirs in a sheet.
    const QString service = source == NativeContactSource::google   ? QStringLiteral("contacts")
                            : source == NativeContactSource::iphone ? QStringLiteral("native-contacts")
                                                                    : QString();
    if (state_.manageSource() || service.isEmpty() || !links_.manageService)
        return;
    state_.manageContacts(source);
    QPointer<NativeFeatureDestinationView> self(this);
    links_.manageService(service, this, [self] {
        if (!self)
            return;
        self->state_.dismissContactSheet();
        emit self->externalRefreshChanged(self->state_.contactRefresh());
    });
}

void NativeFeatureDestinationView::startLive()
{
    if (links_.handleIncomingURL)
        links_.handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat/voice")));
}

void NativeFeatureDestinationView::tokenChanged()
{
    // A screen given the token, or whose identity is the session, starts afresh; a row that needs a
    // session turns empty on sign-out. The others keep their state.
    const FeatureRoute next = route();
    // A token swapped for another leaves the route equal, because the route only knows whether one
    // exists; the two flags catch that case.
    if (next != built_ || next.token || next.keyedByToken)
        rebuild();
}

void NativeFeatureDestinationView::rebuild()
{
    // The old screen may be the one whose action led here: let it finish first.
    if (content_) {
        // Deletion waits for the event loop, so the old screen is taken out of the layout and
        // hidden now, or it would show beside the new one.
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    const FeatureRoute r = route();
    // Recorded before the early returns, so tokenChanged can compare even while a placeholder is
    // shown.
    built_ = r;
    available_ = false;
    // An id only the catalogue knows opens that connector's connection page; an unknown one shows nothing.
    if (r.screen == FeatureScreen::empty
        || (r.screen == FeatureScreen::connectionDetail && !NativeConnector::find(r.connectorID))) {
        content_ = new PendingScreen(QString(), this);
        layout_->addWidget(content_);
        return;
    }
    const FeatureScreens::Factory* factory = FeatureScreens::find(r.screen);
    if (!factory) {
        // The screen of this feature is not part of this build yet; say so instead of an empty page.
        content_ = new PendingScreen(PendingScreen::unavailableText(), this);
        layout_->addWidget(content_);
        return;
    }
    // An action the route doesn't allow arrives as an empty function. The refresh value is the
    // counter at build time, with contacts winning over Google when both flags are set; later
    // values travel through externalRefreshChanged.
    FeatureScreenContext context{
        .id = state_.id(),
        .route = r,
        .token = r.token ? links_.token().value_or(QString()) : QString(),
        .onAsk = r.ask ? links_.returnToChat : nullptr,
        .onStartLive = r.startLive ? std::function<void()>([this] { startLive(); }) : nullptr,
        .onContactManage = r.contactManage ? std::function<void(NativeContactSource)>(
                               [this](NativeContactSource s) { manageContacts(s); })
                                           : nullptr,
        .onGoogleManage = r.googleManage ? std::function<void()>([this] { manageGoogle(); }) : nullptr,
        .externalRefresh = r.contactManage  ? state_.contactRefresh()
                           : r.googleManage ? state_.googleRefresh()
                                            : 0,
    };
    content_ = (*factory)(context, this);
    // A factory may return null: the view then stays blank and counts as unavailable.
    available_ = content_ != nullptr;
    if (content_) {
        layout_->addWidget(content_);
        // The enclosing stack reads a page's window title, so this view takes over the title of
        // the screen inside it.
        NavigationStack::adoptTitle(this, content_);
    }
}

} // namespace tessary
