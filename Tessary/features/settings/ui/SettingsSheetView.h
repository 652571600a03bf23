#pragma once

#include "Tessary/features/settings/SettingsHub.h"
#include "TessaryCore/navigation/SettingsDestination.h"

#include <QWidget>

#include <map>

class QAbstractButton;
class QLabel;

namespace tessary {

class MiniAppDetailPage;

// "Settings": the contact-card row, the account and preference rows, "Sign Out", and the legal
// links with the version. Rows push their settings page on the stack the hub sits in.
class SettingsSheetView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSheetView(SettingsServices services, QWidget* parent = nullptr);

    // The row that opens a destination; none for destinations the hub has no row for.
    QAbstractButton* row(SettingsDestination destination) const;
    QAbstractButton* signOutButton() const { return signOut_; }
    QLabel* versionLine() const { return version_; }
    QLabel* legalLine() const { return legal_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void open(SettingsDestination destination);

    SettingsServices services_;
    std::map<SettingsDestination, QAbstractButton*> rows_;
    QAbstractButton* signOut_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* legal_ = nullptr;
    bool reported_ = false;
};

} // namespace tessary
