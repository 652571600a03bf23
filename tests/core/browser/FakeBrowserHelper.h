/*
 * Stands in for the browser helper by keeping each open request with its callbacks, so that a test
 * can play the helper's part later. A test connects it first, lets the code under test open a
 * window, and then calls answer() or userClosed() to run the stored callbacks. The identifier of
 * the open window ties these together: once it is reset, both calls do nothing.
 */
#pragma once

#include "TessaryCore/dictation/DesktopBrowserHelper.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tessary::test {

// The dictation helper's browser windows as the system-wide dictation client offers them: one
// open window at most, answers only for the open one, everything recorded.
class FakeBrowserHelper : public DesktopBrowserHelper {
public:
    struct Open {
        DesktopBrowserRequest request;
        QString id;
        std::function<void()> closed;
        std::function<void(std::optional<QString>)> completion;
    };

    bool connected() const override { return connected_; }
    std::optional<QString> notice() const override { return notice_; }

    void openBrowser(DesktopBrowserRequest request, QString id, std::function<void()> closed,
                     std::function<void(std::optional<QString>)> completion) override
    {
        // The refusal is reported before this call returns, and nothing is added to the recorded
        // opens.
        if (!connected_) {
            completion(QStringLiteral(
                "Couldn\u2019t reach Quibb\u2019s Desktop browser. Quit and reopen Quibb, then try again."));
            return;
        }
        // Runs before the new identifier is set, or it would close the new window. It also adds an
        // "<any>" entry to closeRequests for each accepted open, even with no window to close.
        closeBrowser(std::nullopt);
        opens.push_back(Open{std::move(request), id, std::move(closed), std::move(completion)});
        openID = id;
    }

    void closeBrowser(std::optional<QString> id) override
    {
        // Recorded whether or not a window matches; closedWindows gets an entry only when one was
        // really closed.
        closeRequests.append(id.value_or(QStringLiteral("<any>")));
        if (openID && (!id || id == openID)) {
            closedWindows.append(*openID);
            openID.reset();
        }
    }

    void setConnected(bool connected, std::optional<QString> notice = std::nullopt)
    {
        connected_ = connected;
        notice_ = std::move(notice);
        // Listeners read connected() and notice() from inside the signal, so both fields are set
        // before it.
        emit changed();
    }
    // The helper answers the open window's request.
    void answer(std::optional<QString> error)
    {
        if (!opens.empty() && openID == opens.back().id)
            opens.back().completion(std::move(error));
    }
    // The user closed the open window.
    void userClosed()
    {
        if (!opens.empty() && openID == opens.back().id) {
            // Reset before the callback, so that code called from there already finds no open
            // window and a close request from it changes nothing.
            openID.reset();
            opens.back().closed();
        }
    }

    std::vector<Open> opens;
    std::optional<QString> openID;
    QStringList closeRequests;
    QStringList closedWindows;

private:
    bool connected_ = false;
    std::optional<QString> notice_;
};

} // namespace tessary::test
