/*
 * Keeps a process-wide list of the live menu targets and picks the one that should handle a
 * command in a given window. Targets enter the list in their constructor and leave it in their
 * destructor. An application-wide event filter records on each input widget whether a composition
 * is under way, and hasMarkedText() reads that record. All these changes are announced through one
 * shared notifier.
 */
#include "Tessary/ui/navigation/DesktopMenuTarget.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>

namespace tessary {

QString DesktopMenuCommands::rawValue(DesktopMenuCommand command)
{
    for (const auto& [c, name] : all)
        if (c == command)
            return QString::fromLatin1(name);
    return {};
}

std::optional<DesktopMenuCommand> DesktopMenuCommands::fromRawValue(const QString& text)
{
    for (const auto& [c, name] : all)
        if (text == QLatin1String(name))
            return c;
    return std::nullopt;
}

namespace {

const char* const kPreeditProperty = "tessaryPreedit";

QList<QPointer<DesktopMenuTarget>>& targets()
{
    static QList<QPointer<DesktopMenuTarget>> list;
    return list;
}

DesktopMenuTargetChanges& notifier()
{
    static DesktopMenuTargetChanges n;
    return n;
}

// Input methods report their composition only through events; remember it on the receiving widget.
class PreeditTracker : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod && watched->isWidgetType()) {
            const bool composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
            // Only a start or an end is announced: composing "k" and then "ka" emits once, and the
            // empty text that ends it emits again.
            if (watched->property(kPreeditProperty).toBool() != composing) {
                watched->setProperty(kPreeditProperty, composing);
                emit notifier().changed();
            }
        }
        // The event goes on to the input widget, which has not handled it yet when changed() is
        // emitted.
        return false;
    }
};

void installPreeditTracker()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new PreeditTracker(qApp));
}

} // namespace

DesktopMenuTarget::DesktopMenuTarget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    installPreeditTracker();
    targets().append(this);
    emit notifier().changed();
}

DesktopMenuTarget::~DesktopMenuTarget()
{
    // The target leaves the list before the signal, so a listener that asks registry() no longer
    // gets it.
    targets().removeAll(QPointer<DesktopMenuTarget>(this));
    targets().removeAll(QPointer<DesktopMenuTarget>());
    emit notifier().changed();
}

void DesktopMenuTarget::setEnabledCommands(const DesktopMenuCommandSet& enabled)
{
    if (enabled == enabled_)
        return;
    // The new set is stored before either signal, so listeners read the current commands.
    enabled_ = enabled;
    emit commandsChanged();
    emit notifier().changed();
}

// Does not look at the enabled set; active() does that when it picks the target.
void DesktopMenuTarget::perform(DesktopMenuCommand command) const
{
    if (perform_)
        perform_(command);
}

QList<DesktopMenuTarget*> DesktopMenuTarget::registry()
{
    QList<DesktopMenuTarget*> out;
    for (const auto& t : targets())
        if (t)
            out.append(t.data());
    return out;
}

DesktopMenuTarget* DesktopMenuTarget::active(DesktopMenuCommand command, const QWidget* keyWindow)
{
    if (!keyWindow)
        return nullptr;
    // If several targets in the window handle the command, the one constructed first wins, since
    // the list is only appended to.
    for (DesktopMenuTarget* t : registry()) {
        // A target without a parent is its own window and belongs to no screen, so it is passed
        // over.
        if (t->window() != keyWindow || t->window() == t)
            continue;
        // When the key window is itself the modal one, its targets still count.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != keyWindow)
            continue;
        if (t->enabled_.contains(command))
            return t;
    }
    return nullptr;
}

bool DesktopMenuTarget::hasMarkedText(const QWidget* window)
{
    if (!window)
        return false;
    const QWidget* focus = window->focusWidget();
    // An input that has stopped accepting input methods reports no composition, even if the mark
    // is still set on it.
    if (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return focus->property(kPreeditProperty).toBool();
}

DesktopMenuTargetChanges* DesktopMenuTarget::changes()
{
    return &notifier();
}

} // namespace tessary
