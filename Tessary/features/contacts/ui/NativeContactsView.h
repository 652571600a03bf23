#pragma once

#include "TessaryCore/contacts/NativeContactsListModel.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

class QScrollArea;

namespace tessary {

class KitSegmentedControl;
class MiniAppPageStack;
class NativeContactRows;
class PaintedListView;

// What the contacts screens are built with.
struct NativeContactsServices {
    ContactsClient* client = nullptr;
    std::function<std::optional<QString>()> token;
    std::function<void(const QuibbHandoff&)> onAsk;
    QString assistantName;
};

// Decoded contact photos, each once, off the window's thread; a photo that is no strict Base64 or no
// picture stays absent.
class NativeContactPhotos : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The decoded photo, or none yet; asks for it the first time.
    std::optional<QImage> photo(const NativeContact& contact);
    // The photo's bytes when the text is strict Base64.
    static std::optional<QByteArray> bytes(const QString& photo);

signals:
    void decoded();

private:
    QHash<QString, std::optional<QImage>> m_photos; // by the photo text's hash key
};

// The contacts list: the search field, the source picker and own card when the source is not fixed,
// the sections of painted rows, the status area and the new-contact button; rows open the detail.
class NativeContactsView : public QWidget {
    Q_OBJECT
public:
    NativeContactsView(NativeContactsServices services, QString token, std::optional<NativeContactSource> initialSource,
                       std::function<void(NativeContactSource)> onManage, qint64 externalRefresh,
                       QWidget* parent = nullptr);
    ~NativeContactsView() override;

    NativeContactsListModel& model() { return *model_; }
    static QString title(const std::optional<NativeContactSource>& source);
    void setExternalRefresh(qint64 value) { model_->setExternalRefresh(value); }
    void openContact(const NativeContact& contact);
    void openNewContact();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void renderStatus();
    void checkLoadMore();

    NativeContactsServices services_;
    std::function<void(NativeContactSource)> onManage_;
    NativeContactsListModel* model_;
    NativeContactPhotos* photos_;
    MiniAppPageStack* stack_ = nullptr;
    QLineEdit* search_ = nullptr;
    KitSegmentedControl* picker_ = nullptr;
    PaintedListView* list_ = nullptr;
    NativeContactRows* rows_ = nullptr;
    QScrollArea* statusScroll_ = nullptr;
    QWidget* statusArea_ = nullptr;
    QVBoxLayout* statusLayout_ = nullptr;
    std::optional<NativeContactsListModel::Status> shownStatus_;
    qint64 shownContacts_ = -1;
    QString shownIdentity_;
};

} // namespace tessary
