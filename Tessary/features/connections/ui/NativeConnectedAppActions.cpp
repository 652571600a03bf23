/*
 * Looks the id up once, at construction, and wires the button only when an app answers to it. From
 * then on the store's change signal drives the text and a click drives open().
 */
#include "Tessary/features/connections/ui/NativeConnectedAppActions.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/connectors/NativeConnector.h"

namespace tessary {

NativeConnectedAppActions::NativeConnectedAppActions(QString id, const NativeConnectionStore& store, OpenApp openApp,
                                                     QWidget* parent)
    : QPushButton(parent), id_(std::move(id)), store_(store), openApp_(std::move(openApp)),
      known_(NativeConnector::find(id_).has_value())
{
    // Returning before the connections are made means no store change or click reaches this widget
    // later, while appID() and known() still answer.
    if (!known_) {
        hide();
        setFixedSize(0, 0);
        return;
    }
    setObjectName(QStringLiteral("open-app-") + id_);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
    setSymbolIcon(this, QStringLiteral("arrow.up.right"), Palette::kitInk(), 15);
    setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    relabel();
    connect(&store_, &ChangeNotifier::changed, this, &NativeConnectedAppActions::relabel);
    connect(this, &QPushButton::clicked, this, &NativeConnectedAppActions::open);
}

void NativeConnectedAppActions::relabel()
{
    // The catalogue's name under the id itself, else the app's own.
    const auto entry = store_.presentationFor(id_);
    const auto app = NativeConnector::find(id_);
    const QString name = entry ? entry->name : app ? app->name : QString();
    setText(QStringLiteral("Open ") + name);
    setAccessibleName(text());
}

void NativeConnectedAppActions::open()
{
    // open() is public, so it can be called on a widget whose id is unknown.
    if (!known_)
        return;
    const auto destination = NativeConnectorDestination::feature(id_);
    // An empty openApp_ and one that returns false both fall through to the stack. With no stack
    // around the widget either, nothing happens.
    if (openApp_ && openApp_(this, destination))
        return;
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->push(destination);
}

} // namespace tessary
