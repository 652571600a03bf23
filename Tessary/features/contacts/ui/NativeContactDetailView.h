#pragma once

#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"

namespace tessary {

class MiniAppDetailPage;

// One contact's reader page: header, the filled fields as sections, the hand-off to the chat, and
// for a saved contact its vault items, "Edit contact" and "Delete". The screen reads and acts.
class NativeContactDetailView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeContactDetailView(ContactScreen& screen, QWidget* parent = nullptr);

    ContactScreen& screen() { return screen_; }
    QString title() const override;
    void confirmDelete();

private:
    void render();

    ContactScreen& screen_;
    const ContactStore& model_;
    ContactPhotos* photos_;
    MiniAppDetailPage* page_;
    QWidget* content_ = nullptr;
    bool confirming_ = false;
};

} // namespace tessary
