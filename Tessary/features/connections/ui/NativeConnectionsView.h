#pragma once

#include "Tessary/features/connections/NativeConnectionsListModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace tessary {

// The "Connections" screen: the Connected and Available tabs over the store, with a provider's
// connection page opened in place.
class NativeConnectionsView : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const ConnectionService&, QWidget* parent)>;
    // The custom MCP screen of a server, or of a new one (no id), without automatic sign-in.
    using CustomPageFactory = std::function<QWidget*(const std::optional<QUuid>& server, QWidget* parent)>;

    // Its screen (ConnectionScreens::connectionsList) reads the statuses.
    NativeConnectionsView(NativeConnectionsListModel::Sources sources, PageFactory page,
                          CustomPageFactory customPage = {}, QWidget* parent = nullptr);

    const NativeConnectionsListModel& model() const { return model_; }
    bool connectedTab() const { return connectedTab_; }
    void setConnectedTab(bool connected);
    // The store, the contact sync and Desktop Health again, for the current account: asks the screen.
    void refresh() { emit statusesWanted(); }
    // The connection page of a service, opened over the list; back returns to the list.
    void open(const ConnectionService& service);
    // The custom MCP screen of a server (none: a new one), opened over the list the same way.
    void openCustom(const std::optional<QUuid>& server);
    // A device sync changed: the list is drawn again at the end of the turn.
    void devicesChanged();
    // Back to the list from an opened connection page.
    void closeOpened();
    QWidget* openedPage() const { return opened_; }

signals:
    void statusesWanted();

private:
    void rebuild();
    void showOpened(QWidget* holder, QWidget* content);

    NativeConnectionsListModel model_;
    NativeConnectionsListModel::Sources sources_;
    PageFactory page_;
    CustomPageFactory customPage_;
    QStackedWidget* stack_;
    QWidget* list_ = nullptr;
    QPointer<QWidget> opened_;
    bool connectedTab_ = true;
    std::function<void()> queueRebuild_;
};

} // namespace tessary
