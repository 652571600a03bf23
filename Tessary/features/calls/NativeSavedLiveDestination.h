#pragma once

#include <QWidget>

namespace tessary {

class NativeLiveCallDetailView;

// A saved voice conversation shown as a page of the calls app: the conversation's page, and a new
// live conversation started from it through the app state.
class NativeSavedLiveDestination : public QWidget {
    Q_OBJECT
public:
    // `parent` places it under the screen environment it reads the app state from.
    NativeSavedLiveDestination(QString id, QWidget* parent);

    const QString& id() const { return id_; }
    NativeLiveCallDetailView* detail() const { return detail_; }
    // The user starts a new live conversation from the saved one: the chat opens with live voice.
    void startLive();

private:
    QString id_;
    NativeLiveCallDetailView* detail_ = nullptr;
};

} // namespace tessary
