#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "Tessary/api/APIClient.h"
#include "tests/app/features/AppStateForTests.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <memory>

namespace tessary::test {

// The stand-in on loopback with one signed-in account, the app state holding its session, and a
// window the screens are shown in offscreen.
class AssistantScreensFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        token = server->accounts().signIn(QStringLiteral("+15550177"));
        user = *server->accounts().userForToken(token);
        state = std::make_unique<AppStateForTests>(token);
        window = std::make_unique<QWidget>();
        window->resize(900, 1400);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::processEvents();
        StandInFixture::TearDown();
    }

    std::function<std::optional<QString>()> tokens()
    {
        return [this]() -> std::optional<QString> { return state->get()->token(); };
    }
    void show(QWidget* screen)
    {
        screen->setParent(window.get());
        screen->resize(window->size());
        window->show();
        screen->show();
    }

    // The first visible button (or row) whose accessible name or text is `name`, under `root`.
    static QAbstractButton* button(QWidget* root, const QString& name)
    {
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisible()
                && (b->accessibleName() == name
                    || QString(b->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == name))
                return b;
        return nullptr;
    }
    // Clicks the button as a pointer does, once it is laid out where the pointer lands.
    static bool click(QWidget* root, const QString& name)
    {
        const auto reachable = [&] {
            QAbstractButton* b = button(root, name);
            if (!b || !b->isEnabled())
                return false;
            // Scrolled into view first, as a user would.
            for (QWidget* w = b->parentWidget(); w; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    area->ensureWidgetVisible(b, 0, 0);
                    break;
                }
            QWidget* hit = b->window()->childAt(b->mapTo(b->window(), b->rect().center()));
            return hit && (hit == b || b->isAncestorOf(hit));
        };
        if (!waitUntil(reachable, 30000))
            return false;
        QTest::mouseClick(button(root, name), Qt::LeftButton);
        return true;
    }
    // Whether a visible label under `root` reads `text`.
    static bool shows(QWidget* root, const QString& text)
    {
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }
    static bool waitFor(QWidget* root, const QString& text)
    {
        return waitUntil([&] { return shows(root, text); }, 30000);
    }

    std::unique_ptr<APIClient> client;
    QString token;
    QUuid user;
    std::unique_ptr<AppStateForTests> state;
    std::unique_ptr<QWidget> window;
};

} // namespace tessary::test
