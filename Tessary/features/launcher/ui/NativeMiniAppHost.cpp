#include "Tessary/features/launcher/ui/NativeMiniAppHost.h"

#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"
#include "Tessary/ui/style/Palette.h"

#include <QApplication>
#include <QPainter>

namespace tessary {

NativeMiniAppHost::NativeMiniAppHost(NativeMiniAppSessions* sessions, Builder builder, QWidget* parent)
    : QWidget(parent), sessions_(sessions), builder_(std::move(builder))
{
    connect(sessions, &NativeMiniAppSessions::changed, this, &NativeMiniAppHost::sync);
    sync();
}

QWidget* NativeMiniAppHost::contentOf(const NativeMiniAppSession* session) const
{
    return session ? contents_.value(session->id()).data() : nullptr;
}

QWidget* NativeMiniAppHost::presentedContent() const
{
    if (!sessions_)
        return nullptr;
    for (NativeMiniAppSession* s : sessions_->resident())
        if (s->isPresented())
            return contentOf(s);
    return nullptr;
}

void NativeMiniAppHost::sync()
{
    if (!sessions_)
        return;
    QSet<QUuid> residentIDs;
    for (NativeMiniAppSession* session : sessions_->resident()) {
        residentIDs.insert(session->id());
        if (!contents_.value(session->id())) {
            QWidget* content = builder_ ? builder_(session, this) : nullptr;
            if (!content)
                continue;
            content->setGeometry(rect());
            contents_.insert(session->id(), content);
            // A change of presentation shows or hides it.
            connect(session, &NativeMiniAppSession::changed, this, &NativeMiniAppHost::sync, Qt::UniqueConnection);
        }
    }
    // A session that left the registry takes its content, unsaved edits included, with it.
    for (auto it = contents_.begin(); it != contents_.end();) {
        if (!residentIDs.contains(it.key())) {
            if (it.value())
                it.value()->deleteLater();
            it = contents_.erase(it);
        } else {
            ++it;
        }
    }
    QWidget* presented = nullptr;
    for (NativeMiniAppSession* session : sessions_->resident()) {
        QWidget* content = contentOf(session);
        if (!content)
            continue;
        // Hidden content is out of sight, takes no input and is left out of the accessibility tree.
        content->setVisible(session->isPresented());
        content->setEnabled(session->isPresented());
        if (session->isPresented())
            presented = content;
    }
    setVisible(presented != nullptr);
    if (presented) {
        presented->raise();
        // Only while the host is part of what its window shows: a root put away (signed out) takes the
        // keyboard from the screen that replaced it otherwise.
        if (!presented->isAncestorOf(QApplication::focusWidget()) && presented->isVisibleTo(presented->window()))
            presented->setFocus();
    }
}

void NativeMiniAppHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const QPointer<QWidget>& content : std::as_const(contents_))
        if (content)
            content->setGeometry(rect());
}

void NativeMiniAppHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background().current());
}

} // namespace tessary
