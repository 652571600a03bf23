#pragma once

#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/ListRows.h"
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
class PaintedListView;

// The store's rows, a header per section then its contacts, following the rows each of its edits names.
class ContactRows : public ListRows {
public:
    struct Row {
        QString letter; // a header when not empty
        const NativeContact* contact = nullptr;
    };

    explicit ContactRows(const ContactsStore& store, QObject* parent = nullptr);

    Row at(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ContactsStore& store_;
};

// Decoded contact photos, each once, off the window's thread; a photo that is no strict Base64 or no
// picture stays absent.
class ContactPhotos : public QObject {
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
    QHash<QString, std::optional<QImage>> photos_; // by the photo text's hash key
};

// The contacts list: the search field, the source picker and own card when the source is not fixed,
// the sections of painted rows, the status area and the new-contact button; rows open the detail.
// The screen reads; the page draws its store and hands the input back.
class NativeContactsView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeContactsView(ContactsScreen& screen, QWidget* parent = nullptr);
    ~NativeContactsView() override;

    ContactsScreen& screen() { return screen_; }
    static QString title(const std::optional<NativeContactSource>& source);
    QString title() const override;

private:
    void render();
    void renderStatus();
    void checkLoadMore();
    bool listAtEnd() const;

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
};

} // namespace tessary
