#pragma once

#include "TessaryCore/google/GoogleConnectionGate.h"

#include <QObject>

namespace tessary {

// The connection check behind a Google screen, as its gate page reads it. The gate page owns the
// screen.
class GoogleGateScreen : public QObject {
    Q_OBJECT
public:
    GoogleGateScreen(ConnectionsClient& client, GoogleConnectionGate::TokenSource tokens, GoogleConnectionTarget target,
                     QObject* parent = nullptr);

    GoogleConnectionGate& gate() { return gate_; }

    // "Try again", the banner's retry and the return to the foreground: the connection checked once more.
    void check();
    // A new appearance or session.
    void refresh();

private:
    GoogleConnectionGate gate_;
};

} // namespace tessary
