#pragma once

#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "TessaryCore/contacts/NativeContactDetailModel.h"

#include <QPointer>
#include <QWidget>

namespace tessary {

class MiniAppDetailPage;

// One contact's reader page: header, the filled fields as sections, the hand-off to the chat, and
// for a saved contact its vault items, "Edit contact" and "Delete".
class NativeContactDetailView : public QWidget {
    Q_OBJECT
public:
    NativeContactDetailView(NativeContactsServices services, NativeContactSource source, QString id, QString token,
                            NativeContactDetailModel::Actions actions, QWidget* parent = nullptr);

    NativeContactDetailModel& model() { return *model_; }
    void edit();
    void confirmDelete();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    NativeContactsServices services_;
    NativeContactDetailModel* model_;
    NativeContactPhotos* photos_;
    MiniAppDetailPage* page_;
    QWidget* content_ = nullptr;
    bool confirming_ = false;
};

} // namespace tessary
