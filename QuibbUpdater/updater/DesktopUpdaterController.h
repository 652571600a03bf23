#pragma once

#include "QuibbUpdater/updater/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace tessary {

// A release whose package was downloaded and whose signature verified.
struct UpdateOffer {
    QString version;
    QString current;
    QString notes;
    QString fileName; // the package's own name, safe to write
    QByteArray package;
};

// What the user sees of a check.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    virtual void upToDate(const QString& current) = 0;
    virtual void offer(const UpdateOffer& offer) = 0;
    virtual void failed(const QString& title, const QString& message) = 0;
};

// Checks the update feed and offers a newer release once its package's Ed25519 signature verifies
// against the application's key. Nothing it downloads is ever run: an offer can only be saved.
class DesktopUpdaterController : public QObject {
    Q_OBJECT
public:
    // The deployment's feed and key are build settings of the same names; these variables override them.
    static constexpr const char* feedVariable = "TESSARY_UPDATE_FEED_URL";
    static constexpr const char* publicKeyVariable = "TESSARY_UPDATE_PUBLIC_KEY";

    struct Settings {
        QString feed; // the feed's address as written; only https is used
        QByteArray publicKey; // 32 bytes
        QString currentVersion; // "0.1.0"
        qint64 maxFeedBytes = 1024 * 1024;
        qint64 maxPackageBytes = 512LL * 1024 * 1024;
        std::chrono::milliseconds feedDeadline{60000};
        std::chrono::milliseconds packageDeadline{600000};
    };
    // The deployment settings, the feed and the key overridden by the environment (the stand-in and
    // its tests sign with a key of their own).
    static Settings deployment();

    DesktopUpdaterController(Settings settings, UpdateUserDriver* driver, QObject* parent = nullptr);

    void startUpdater() { started_ = true; }
    // Started, a feed over https, a key, and no check under way.
    bool canCheckForUpdates() const;
    void checkForUpdates();
    // The check itself, for whoever wants to wait for it.
    QCoro::Task<> check();
    const Settings& settings() const { return settings_; }

private:
    Settings settings_;
    UpdateUserDriver* driver_;
    QNetworkAccessManager network_;
    bool started_ = false;
    bool checking_ = false;
};

} // namespace tessary
