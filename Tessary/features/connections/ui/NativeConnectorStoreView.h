#pragma once

#include "Tessary/features/connections/NativeConnectorStoreModel.h"
#include "Tessary/features/connections/ui/NativeConnectedAppActions.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QStackedWidget;

namespace tessary {

// The capsule action of a store row and a detail page ("Open", "Get", "Reconnect", "Unavailable").
class NativeStoreAction : public QPushButton {
    Q_OBJECT
public:
    NativeStoreAction(const QString& title, bool disabled, std::function<void()> action, QWidget* parent = nullptr);
};

// The app store: every connectable service by section and search, a detail page per service, the
// set-up sheet of one not yet added (its connection page) and the row that adds a custom MCP server.
// Reads the account's connection store on every rebuild; asks its screen (ConnectionScreens::connectorStore)
// to read the statuses again.
class NativeConnectorStoreView : public QWidget {
    Q_OBJECT
public:
    using Entry = NativeConnectorStoreModel::Entry;
    // A service's set-up page (its connection page), for the sheet.
    using PageFactory = std::function<QWidget*(const ConnectionService& service, QWidget* parent)>;
    // The custom MCP screen for a new server.
    using CustomFactory = std::function<QWidget*(QWidget* parent)>;

    NativeConnectorStoreView(NativeConnectionStore& store, PageFactory setupPage, CustomFactory addCustom,
                             QWidget* parent = nullptr);

    const NativeConnectorStoreModel& model() const { return model_; }
    // How "Open" opens an app (ConnectionScreens::openApp); without it the action does nothing.
    void setOpenApp(OpenApp openApp) { openApp_ = std::move(openApp); }
    QLineEdit* searchField() const { return search_; }
    QString query() const;
    // The connection store again, for the current account: asks the screen.
    void refresh() { emit statusesWanted(); }
    // A row's or detail page's action button.
    void perform(const Entry& entry);
    // The detail page of an entry, over the list; back returns to it.
    void inspect(const Entry& entry);
    void addCustom();
    // The account changed: the detail page and the sheet close, the store refreshes.
    void tokenChanged();

    QDialog* setupSheet() const { return sheet_; }
    QWidget* detailPage() const;
    std::optional<Entry> selected() const { return selected_; }

signals:
    void statusesWanted();

protected:
    // Shown again (its mini app presented anew), it reads the statuses again.
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildDetail();
    QWidget* listing(const Entry& entry, QWidget* parent);
    void showList();
    // The title and the way back for the page on show.
    void syncWayBack();
    void report();

    NativeConnectionStore& store_;
    NativeConnectorStoreModel model_;
    PageFactory setupPage_;
    CustomFactory addCustom_;
    OpenApp openApp_;
    QLineEdit* search_;
    QStackedWidget* stack_;
    QWidget* list_ = nullptr;
    QWidget* detail_ = nullptr;
    QWidget* custom_ = nullptr;
    // The page whose title the store takes while it shows.
    QPointer<QWidget> titledBy_;
    std::optional<Entry> selected_;
    QPointer<QDialog> sheet_;
    bool reported_ = false;
    bool shownBefore_ = false;
};

} // namespace tessary
