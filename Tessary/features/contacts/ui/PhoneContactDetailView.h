#pragma once

#include "Tessary/features/contacts/PhoneContactsScreens.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"

#include <optional>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;

// One synced contact, read-only, as its screen last read it for the directory's version; a directory
// no longer connected shows it as no longer shared.
class PhoneContactDetailView : public MiniAppPage {
    Q_OBJECT
public:
    explicit PhoneContactDetailView(SyncedContactScreen& screen, QWidget* parent = nullptr);

    using State = SyncedContactScreen::State;
    State state() const { return screen_.state(); }
    const std::optional<PhoneContactRecord>& fetched() const { return screen_.fetched(); }
    const std::optional<QString>& error() const { return screen_.error(); }
    QString title() const override { return windowTitle(); }

private:
    void render();

    SyncedContactScreen& screen_;
    MiniAppDetailPage* page_ = nullptr;
    QWidget* content_ = nullptr;
    State shownState_ = State::loading;
    const PhoneContactRecord* shownRecord_ = nullptr;
    bool drawn_ = false;
};

} // namespace tessary
