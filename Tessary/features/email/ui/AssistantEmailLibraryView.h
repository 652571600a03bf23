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
    // Follows the rows the inbox names: a page's threads are added, anything else lays the rows out again.
    void followRows(const std::vector<RowChange>& changes);
    void layRowsOut();
    void addRows(size_t from);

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
    size_t laidRows_ = 0; // threads with a row
};

} // namespace tessary
