#pragma once

#include "Tessary/ui/navigation/FeatureRoute.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace tessary {

// The router's own state: which management sheet is open and the reload counters it hands to screens.
class FeatureDestinationState {
public:
    explicit FeatureDestinationState(QString id) : id_(std::move(id)) { }

    const QString& id() const { return id_; }
    std::optional<NativeContactSource> manageSource() const { return manageSource_; }
    qint64 contactRefresh() const { return contactRefresh_; }
    // The id of the Google service whose connection sheet is open.
    std::optional<QString> googleService() const { return googleService_; }
    qint64 googleRefresh() const { return googleRefresh_; }

    void manageContacts(NativeContactSource source) { manageSource_ = source; }
    // Opens the connection sheet of the Google file service named by the router's id, when it is one.
    void manageGoogle();
    // Closing a sheet, by "Done" or by the system, asks the screen to reload.
    void dismissContactSheet();
    void dismissGoogleSheet();

    // The Google services a connection sheet can show, by id.
    static const QStringList& googleServiceIDs();

private:
    QString id_;
    std::optional<NativeContactSource> manageSource_;
    qint64 contactRefresh_ = 0;
    std::optional<QString> googleService_;
    qint64 googleRefresh_ = 0;
};

// What a feature screen is built with.
struct FeatureScreenContext {
    QString id;
    FeatureRoute route;
    QString token;
    std::function<void(const QuibbHandoff&)> onAsk;
    std::function<void()> onStartLive;
    std::function<void(NativeContactSource)> onContactManage;
    std::function<void()> onGoogleManage;
    qint64 externalRefresh = 0;
};

// Feature areas register their screens here as they land; the router shows only registered ones.
class FeatureScreens {
public:
    using Factory = std::function<QWidget*(const FeatureScreenContext&, QWidget* parent)>;
    static void add(FeatureScreen screen, Factory factory);
    static const Factory* find(FeatureScreen screen);
    static void remove(FeatureScreen screen);
};

// Turns a feature id into the screen of that feature.
class NativeFeatureDestinationView : public QWidget {
    Q_OBJECT
public:
    // What the router reads of and hands to the app-wide state.
    struct Links {
        std::function<std::optional<QString>()> token;
        std::function<void(const QUrl&)> handleIncomingURL;
        // Hands context back to the chat, which closes the mini app.
        std::function<void(const QuibbHandoff&)> returnToChat;
        // Shows a service's connection page in a sheet over `parent`; `dismissed` runs when it closes.
        std::function<void(const QString& serviceID, QWidget* parent, std::function<void()> dismissed)> manageService;
    };

    NativeFeatureDestinationView(QString id, Links links, QWidget* parent = nullptr);

    const FeatureDestinationState& state() const { return state_; }
    FeatureRoute route() const;
    // False while the screen for this id does not exist in this build.
    bool screenAvailable() const { return available_; }
    QWidget* content() const { return content_; }

    // Rebuilds the content for the current session token.
    void rebuild();
    // The session token changed: screens that depend on it are built again, with fresh state.
    void tokenChanged();
    void startLive();

signals:
    // A management sheet closed: the screen reads its data again (the value only ever grows).
    void externalRefreshChanged(qint64 value);

private:
    void manageGoogle();
    void manageContacts(NativeContactSource source);

    FeatureDestinationState state_;
    Links links_;
    FeatureRoute built_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    bool available_ = false;
};

} // namespace tessary
