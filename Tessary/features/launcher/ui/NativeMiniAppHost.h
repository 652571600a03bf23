#pragma once

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

namespace tessary {

class NativeMiniAppSession;
class NativeMiniAppSessions;

// Keeps the content of every resident mini-app session alive over the chat and shows only the presented
// one; the others keep their pages, scroll positions and edits, hidden and inert, for a quick reopen.
// While nothing is presented the host itself is hidden, so the chat under it takes the clicks.
class NativeMiniAppHost : public QWidget {
    Q_OBJECT
public:
    // Builds a session's content, given where it goes.
    using Builder = std::function<QWidget*(NativeMiniAppSession* session, QWidget* parent)>;

    NativeMiniAppHost(NativeMiniAppSessions* sessions, Builder builder, QWidget* parent = nullptr);

    // The content of a resident session, or nullptr.
    QWidget* contentOf(const NativeMiniAppSession* session) const;
    // The content on screen, or nullptr.
    QWidget* presentedContent() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    QPointer<NativeMiniAppSessions> sessions_;
    Builder builder_;
    QHash<QUuid, QPointer<QWidget>> contents_;
};

} // namespace tessary
