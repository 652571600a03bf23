#pragma once

#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/contacts/ContactsStore.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

class QScrollArea;

namespace tessary {

class KitSegmentedControl;
class ContactRows;
class PaintedListView;

// Decoded contact photos, each once, off the window's thread; a photo that is no strict Base64 or no
// picture stays absent.
class ContactPhotos : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The decoded photo, or none yet; asks for it the first time.
    std::optional<QImage> photo(const Contact& contact);
    // The photo's bytes when the text is strict Base64.
    static std::optional<QByteArray> bytes(const QString& photo);

signals:
    void decoded();

private:
    QHash<QString, std::optional<QImage>> m_photos; // by the photo text's hash key
};

// The contacts list: the search field, the source picker and own card when the source is not fixed,
// the sections of painted rows, the status area and the new-contact button; rows open the detail.
// The screen reads; the page draws its store and hands the input back.
class ContactsView : public MiniAppPage {
    Q_OBJECT
public:
    explicit ContactsView(ContactsScreen& screen, QWidget* parent = nullptr);
    ~ContactsView() override;

    ContactsScreen& screen() { return screen_; }
    static QString title(const std::optional<ContactSource>& source);
    QString title() const override;

private:
    void render();
    void renderStatus();
    void checkLoadMore();

    ContactsScreen& screen_;
    const ContactsStore& model_;
    ContactPhotos* photos_;
    QLineEdit* search_ = nullptr;
    KitSegmentedControl* picker_ = nullptr;
    PaintedListView* list_ = nullptr;
    ContactRows* rows_ = nullptr;
    QScrollArea* statusScroll_ = nullptr;
    QWidget* statusArea_ = nullptr;
    QVBoxLayout* statusLayout_ = nullptr;
    std::optional<ContactsStore::Status> shownStatus_;
    qint64 shownContacts_ = -1;
    QString shownIdentity_;
};

} // namespace tessary
