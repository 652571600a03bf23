#pragma once

#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/money/NativeNaturalStore.h"

#include <QObject>

class QWidget;

namespace tessary {

class MiniAppPageStack;
class NativeNaturalView;

// What the Natural page reads and how: its store, read for the session's token, the first page
// once per account unless asked again, the next page when the list reaches its end.
class NaturalScreen : public MiniAppScreenOf<NaturalSession> {
    Q_OBJECT
public:
    explicit NaturalScreen(NaturalSession& session);

    // The Natural page on `session`; the page owns its screen.
    static NativeNaturalView* page(NaturalSession& session, QWidget* parent = nullptr);
    // The Natural mini app: its page first in the mini apps' page stack.
    static MiniAppPageStack* app(NaturalSession& session, QWidget* parent = nullptr);

    NativeNaturalStore& store() { return store_; }

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;
    // The activity page after the loaded ones, when one may be asked for.
    void more();

protected:
    void accountReset() override { store_.reset(); }

private:
    NativeNaturalStore store_;
};

} // namespace tessary
