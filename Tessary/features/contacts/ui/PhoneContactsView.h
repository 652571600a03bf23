#pragma once

#include "Tessary/features/contacts/PhoneContactsScreens.h"
#include "TessaryCore/base/ListRows.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tessary {

class DesktopAddressBook;
class MiniAppDetailPage;
class MiniDesignLabel;
class PaintedListView;
class PhoneContactDetailView;
class PhoneContactSync;
struct PhoneContactRecord;
class PhoneContactsOrbit;
class ProgressSpinner;

// The synced directory as the store holds it, following the rows each of its edits names.
class PhoneContactsDirectoryRows : public ListRows {
    Q_OBJECT
public:
    explicit PhoneContactsDirectoryRows(PhoneContactSync& sync, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PhoneContactRecord* record(int row) const;

private:
    PhoneContactSync& sync_;
};

// The contacts connection screen: the onboarding page until the account's contacts are connected
// and this device's first sync ended, then the synced people, searchable and paged, each opening
// the synced contact's page in place. The screen reads and acts; the view draws the store.
class PhoneContactsView : public QWidget {
    Q_OBJECT
public:
    explicit PhoneContactsView(ContactsConnectionScreen& screen, QWidget* parent = nullptr);

    ContactsConnectionScreen& screen() const { return screen_; }
    PhoneContactsOrbit* orbit() const { return orbit_; }
    PaintedListView* list() const { return list_; }
    QLineEdit* search() const { return search_; }
    QWidget* detail() const;
    void openContact(int row);
    void closeContact();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildOnboarding();
    void buildSynced();
    void render();
    // The sync line as of now, followed while it shows.
    void showSyncLine();
    void fitList();
    void confirmDisconnect();

    ContactsConnectionScreen& screen_;
    PhoneContactSync& sync_;
    DesktopAddressBook& book_;
    std::function<void()> queueRender_;
    QStackedWidget* pages_ = nullptr;
    QWidget* detailHolder_ = nullptr;
    QPointer<PhoneContactDetailView> detail_;
    // Onboarding.
    MiniAppDetailPage* onboarding_ = nullptr;
    PhoneContactsOrbit* orbit_ = nullptr;
    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* pitch_ = nullptr;
    QWidget* syncing_ = nullptr;
    QPushButton* connect_ = nullptr;
    MiniDesignLabel* note_ = nullptr;
    QPushButton* chooseAgain_ = nullptr;
    MiniDesignLabel* onboardingError_ = nullptr;
    QWidget* onboardingFooter_ = nullptr;
    // Synced.
    MiniAppDetailPage* synced_ = nullptr;
    QToolButton* options_ = nullptr;
    QWidget* strip_ = nullptr;
    MiniDesignLabel* count_ = nullptr;
    QWidget* updating_ = nullptr;
    MiniDesignLabel* syncedAt_ = nullptr;
    MiniDesignLabel* skipped_ = nullptr;
    MiniDesignLabel* syncedError_ = nullptr;
    QLineEdit* search_ = nullptr;
    PhoneContactsDirectoryRows* model_ = nullptr;
    PaintedListView* list_ = nullptr;
    QWidget* empty_ = nullptr;
    MiniDesignLabel* emptyTitle_ = nullptr;
    MiniDesignLabel* emptyMessage_ = nullptr;
    QPushButton* loadMore_ = nullptr;
    QWidget* loadingMore_ = nullptr;
    bool shownSynced_ = false;
};

} // namespace tessary
