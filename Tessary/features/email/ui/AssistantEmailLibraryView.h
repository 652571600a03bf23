#pragma once

#include "Tessary/features/email/EmailScreens.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"

#include <QWidget>

class QLineEdit;
class QScrollBar;
class QVBoxLayout;

namespace tessary {

class KitTextButton;
class MiniDesignLabel;

// The assistant's inbox: the mailbox's connection checked first, threads page by page as the list's
// end comes into view, senders named through the contacts, and a search over what is loaded. A thread
// opens its reader; while the mailbox is off, the set-up card leads to its settings. The first page of
// the "Email" screen, read each time it shows.
class AssistantEmailLibraryView : public MiniAppScrollPage {
    Q_OBJECT
public:
    // The view owns `screen`, which is its read.
    AssistantEmailLibraryView(EmailInboxScreen* screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Email"); }

    AssistantEmailInboxStore& model() { return model_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* rows() const { return rows_; }
    void openThread(const QString& threadID);
    void openSettings();
    // Loads the next page when the list's end is in view.
    void loadMoreAtEnd();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderRows();

    EmailInboxScreen& screen_;
    const EmailServices& services_;
    AssistantEmailInboxStore& model_;
    LoadOutcomeReport report_;
    QVBoxLayout* column_;
    QWidget* mailbox_;
    MiniDesignLabel* account_;
    KitTextButton* refresh_;
    QLineEdit* search_;
    QWidget* rows_;
    QVBoxLayout* rowLayout_;
    QWidget* spacer_;
    QWidget* ready_;
    MiniDesignLabel* noMatch_;
    QWidget* other_ = nullptr;
    QWidget* status_ = nullptr;
    QScrollBar* scroll_;
    // What the rows show: which threads, named by which look-up.
    std::vector<QString> shownIDs_;
    std::vector<NativeContactIdentityResult> namedBy_;
    bool laidOut_ = false;
};

} // namespace tessary
