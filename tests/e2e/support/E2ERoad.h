#pragma once

// A road of the built application: the stand-in serves the API over TLS in this process (its
// state is what the road reads back), the application runs on a private desktop and is
// driven through it. See tests/e2e/README.md.

#include "tests/e2e/support/E2EDesktop.h"
#include "tests/e2e/support/QtPrinting.h"

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "tests/support/TestCertificate.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::e2e {

class Road : public ::testing::Test {
protected:
    // The screen every road of the fixture runs on; a road may start another desktop of its own.
    virtual QSize screenSize() const { return {1280, 800}; }

    void SetUp() override
    {
        const auto made = test::TestCertificate::make();
        if (!made)
            GTEST_SKIP() << "needs openssl";
        certificate = *made;
        certificatePath = dir.filePath(QStringLiteral("standin-cert.pem"));
        QFile pem(certificatePath);
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write(certificate.certificate.toPem());
        pem.close();

        server = std::make_unique<standin::StandInServer>();
        ASSERT_NE(server->listenLoopbackTls(certificate.server(), 0), 0);
        baseUrl = server->baseUrl();
        server->accounts().onCodeIssued([this](const QString&, const QString& code) { lastCode = code; });

        desktop = std::make_unique<Desktop>(screenSize());
        if (const QString why = desktop->start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        desktop->setBrowserCertificate(certificatePath);
    }

    void TearDown() override
    {
        apps.clear();
        desktop.reset();
        server.reset();
    }

    // The window opens at this size, as the desktop keeps the size a user left it at.
    void leaveWindowAt(QSize size)
    {
        const QString folder = QDir(desktop->homePath()).filePath(QStringLiteral("../config/Tessary"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile settings(QDir(folder).filePath(QStringLiteral("Tessary.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[General]\nmacWindowWidth=%1\nmacWindowHeight=%2\n")
                           .arg(size.width())
                           .arg(size.height())
                           .toUtf8());
    }

    // The environment that points the application at this road's stand-in.
    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("TESSARY_LOCAL_API_BASE_URL"), baseUrl.toString());
        env.insert(QStringLiteral("TESSARY_CA_CERTIFICATES"), certificatePath);
        env.insert(QStringLiteral("TESSARY_FAQ_URL"), baseUrl.toString() + QStringLiteral("/faq/"));
        return env;
    }

    // Starts the application (TESSARY_EXECUTABLE); fails the test when it shows no window.
    App& launch(const QStringList& arguments = {}, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = appEnvironment();
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        apps.push_back(std::make_unique<App>(*desktop, QStringLiteral(TESSARY_EXECUTABLE), arguments, env));
        App& app = *apps.back();
        const QString why = app.start();
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        return app;
    }

    // Signs up with the number as a newcomer would: types it, continues, types the code the
    // stand-in sent, and turns notifications on; true once the chat's composer shows.
    bool signIn(App& app, const QString& number = QStringLiteral("5550104242"))
    {
        lastCode.clear();
        if (!app.typeInto(Match::named({}, QStringLiteral("text")), number))
            return fail(app, "no phone field");
        if (!app.click(Match::button(QStringLiteral("Continue"))))
            return fail(app, "no Continue");
        if (!app.waitUntil([&] { return lastCode.size() == 6; }, 30000))
            return fail(app, "the stand-in sent no code");
        if (!app.waitFor(Match::button(QStringLiteral("Verify"))))
            return fail(app, "no code page");
        app.desktop().type(lastCode);
        if (!app.click(Match::button(QStringLiteral("Enable Notifications")), 60000))
            return fail(app, "no notification step");
        if (!app.waitGone(Match::button(QStringLiteral("Enable Notifications")), 30000))
            return fail(app, "the notification step stayed");
        return true;
    }

    // The stand-in's account of the user signIn() signs in with its default number.
    QUuid signedInUser() const
    {
        return server->accounts().accountWithPhone(QStringLiteral("+15550104242")).value_or(QUuid());
    }

    // Google connected for the signed-in user with every capability, as on another of the user's devices.
    void connectGoogle()
    {
        QJsonArray google;
        for (const ConnectionService& service : ConnectionService::google())
            google << service.id;
        server->module<standin::ConnectionsModule>().setConnection(
            signedInUser(), QStringLiteral("google"),
            {{QStringLiteral("status"), QStringLiteral("connected")},
             {QStringLiteral("capabilities"), google},
             {QStringLiteral("email"), QStringLiteral("you@example.com")}});
    }

    // Every provider connected for the signed-in user: Google, Outlook's calendar, the work tools,
    // the notes and the money apps.
    void connectEveryProvider()
    {
        connectGoogle();
        auto& connections = server->module<standin::ConnectionsModule>();
        const QUuid user = signedInUser();
        connections.setConnection(user, QStringLiteral("outlook"),
                                  {{QStringLiteral("status"), QStringLiteral("connected")},
                                   {QStringLiteral("capabilities"), QJsonArray{QStringLiteral("calendar")}},
                                   {QStringLiteral("email"), QStringLiteral("you@example.com")}});
        for (const char* provider :
             {"monday", "linear", "github", "granola", "notion", "todoist", "quickbooks", "natural"})
            connections.setConnection(user, QString::fromLatin1(provider),
                                      {{QStringLiteral("status"), QStringLiteral("connected")},
                                       {QStringLiteral("account"), QStringLiteral("Stand-in workspace")}});
    }

    // The names of the launcher's tiles as they stand.
    static QStringList launcherTiles(App& app)
    {
        QStringList tiles;
        const std::vector<Element> all = app.elements();
        for (const Element& e : all)
            if (e.parent >= 0 && all[static_cast<size_t>(e.parent)].name == u"Apps" && e.role == u"push button")
                tiles << e.name;
        return tiles;
    }

    // View › Show Apps, then the launcher's tile; true once the tile was pressed.
    bool openTile(App& app, const QString& tile)
    {
        if (!app.click(Match::named(QStringLiteral("View"), QStringLiteral("menu item"))))
            return fail(app, "no View menu");
        const Match showApps = Match::named(QStringLiteral("Show Apps"), QStringLiteral("menu item"));
        const auto item = app.waitFor(showApps);
        if (!item)
            return fail(app, "no Show Apps");
        // Drawn disabled while the apps show already.
        if (item->enabled) {
            if (!app.click(showApps))
                return fail(app, "Show Apps did not take the press");
        } else {
            desktop->key(QStringLiteral("Escape"));
            if (!app.waitUntil([&] { return !app.findAnywhere(showApps); }))
                return fail(app, "the View menu stayed open");
        }
        // Tiles past the window's height are scrolled to, as a user does.
        return (app.reveal(Match::button(tile)) && app.click(Match::button(tile))) || fail(app, "no tile");
    }

    // Settings › Connections › Available, from wherever the window is; true once the list shows.
    bool openAvailableConnections(App& app)
    {
        desktop->key(QStringLiteral("ctrl+comma"));
        if (!app.click(Match::button(QStringLiteral("Connections"))))
            return fail(app, "no Connections in Settings");
        if (!app.check(Match::named(QStringLiteral("Available"), QStringLiteral("check box"))))
            return fail(app, "the Available list did not open");
        return true;
    }

    // The one presentation of a sheet, the dialog named `title`: inside the window below its menu bar,
    // and its way out (the button `wayOut`) in view in the bar at its top, at the leading edge.
    void expectSheetPresentation(App& app, const QString& title, const QString& wayOut)
    {
        const auto sheet = app.waitFor(Match::named(title, QStringLiteral("dialog")));
        ASSERT_TRUE(sheet) << app.dump().toStdString();
        const auto frame = app.find(Match::named({}, QStringLiteral("frame")));
        const auto menu = app.find(Match::named(QStringLiteral("File"), QStringLiteral("menu item")));
        ASSERT_TRUE(frame && menu) << app.dump().toStdString();
        EXPECT_TRUE(frame->rect.contains(sheet->rect) && sheet->rect.top() > menu->rect.bottom())
            << "sheet " << sheet->rect.x() << "," << sheet->rect.y() << " " << sheet->rect.width() << "x"
            << sheet->rect.height() << " in " << frame->rect.width() << "x" << frame->rect.height();
        std::optional<Element> out;
        for (const Element& e : app.elements())
            if (e.role == u"push button" && e.name == wayOut && sheet->rect.contains(e.rect))
                out = e;
        ASSERT_TRUE(out) << "no " << wayOut.toStdString() << " in the sheet\n" << app.dump().toStdString();
        EXPECT_LT(out->rect.left() - sheet->rect.left(), sheet->rect.width() / 4) << "at the leading edge";
        EXPECT_LT(out->rect.top() - sheet->rect.top(), 60) << "in the bar at the top";
    }

    // Whether the field that has the keyboard holds `text`, read as a user can: selected, it is the primary
    // selection. The caret is left at its end.
    bool fieldHolds(App& app, const QString& text)
    {
        desktop->key(QStringLiteral("ctrl+a"));
        const bool holds = app.waitUntil([&] { return desktop->selection(QStringLiteral("PRIMARY")) == text; }, 30000);
        desktop->key(QStringLiteral("End"));
        return holds;
    }

    bool fail(App& app, const char* what)
    {
        ADD_FAILURE() << what << "\n" << app.dump().toStdString() << "\n" << app.output().toStdString();
        return false;
    }

    // With TESSARY_E2E_SHOTS set to a folder, saves the screen there under the name, to look at.
    void shot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("TESSARY_E2E_SHOTS");
        if (desktop && !folder.isEmpty())
            desktop->screenshot().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QTemporaryDir dir;
    test::TestCertificate certificate;
    QString certificatePath;
    std::unique_ptr<standin::StandInServer> server;
    QUrl baseUrl;
    QString lastCode;
    std::unique_ptr<Desktop> desktop;
    std::vector<std::unique_ptr<App>> apps;
};

// Whether a pixel is the kit's accent in the light appearance, the focus ring's colour.
inline bool nearRingInk(QRgb pixel)
{
    const QColor c(pixel);
    return std::abs(c.red() - 0x18) + std::abs(c.green() - 0x2F) + std::abs(c.blue() - 0x3A) < 60;
}

// A road whose window opens as wide as its screen (1280×900 unless it says otherwise), less a band at the
// bottom: the size a user left it at, as the desktop keeps it.
class WideWindowRoad : public Road {
protected:
    QSize screenSize() const override { return {1280, 900}; }

    void SetUp() override
    {
        Road::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        leaveWindowAt(screenSize() - QSize(0, 40));
    }
};

} // namespace tessary::e2e
