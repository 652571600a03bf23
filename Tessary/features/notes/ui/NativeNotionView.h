#pragma once

#include "Tessary/features/notes/NotesScreens.h"
#include "Tessary/features/notes/ui/NotesListPage.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/base/ListRows.h"

class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class AskQuibbButton;
class MiniAppFootnote;
class MiniAppReaderText;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignFooter;
class MiniDesignLabel;
class MiniDesignLoading;
class MiniDesignNotice;
class NotesFailureBlock;
class NotesList;
class NotesNoticeHolder;
class NotesProgressRow;
class NotesSession;

// How a Notion page or database is drawn as a row.
namespace NativeNotionRow {
// "Untitled" for an empty title.
QString title(const NativeNotionPage& page);
// "Database · Opens in Notion"; the path; "Edited " and the date; or none.
std::optional<QString> subtitle(const NativeNotionPage& page, bool database);
// The emoji to draw as text: exactly one character.
std::optional<QString> emoji(const std::optional<NativeNotionIcon>& icon);
// "tablecells" for a database, "doc.text" for a page.
QString fallbackSymbol(bool database);
bool isDatabase(const NativeNotionPage& page);
} // namespace NativeNotionRow

// The rows of the Notion screen: the home's four section blocks, or the pages of one collection
// with the "Loading more pages…" row at the end. The collection's rows follow the store's list; the
// home, a few rows a section, is laid out anew when its rows differ.
class NotionPageRows : public ListRows {
    Q_OBJECT
public:
    enum class Entry { page, header, footnote, notice, retry, progress };
    struct Target {
        Entry entry = Entry::page;
        std::optional<NativeNotionSection> section;
        const NativeNotionPage* page = nullptr;
        bool actionable = false; // a header's "View all"
    };

    explicit NotionPageRows(const NotionPagesStore& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Target target(int row) const;
    // Follows the store: the home's rows, or the collection's pages.
    void sync();

private:
    struct HomeRow {
        Entry entry;
        NativeNotionSection section;
        int page = -1; // index in the section's pages
        QString text;
        QString detail;
    };
    void buildHome(std::vector<HomeRow>& rows) const;
    const NativeNotionPage* homePage(const HomeRow& row) const;
    QVariant pageData(const NativeNotionPage& page, bool featured, int role) const;

    enum class Mode { none, home, collection };
    void follow(const std::vector<RowChange>& changes);
    // Lays the rows out anew in `mode`.
    void resetTo(Mode mode, std::vector<HomeRow> home, bool progress);

    const NotionPagesStore& model_;
    Mode mode_ = Mode::none;
    std::vector<HomeRow> home_;
    bool progress_ = false;
};

// Notion's first screen: the home of four sections, one collection paged as it scrolls, or a
// search; pages open in the reader and databases in Notion.
class NativeNotionView : public NotesListPage {
    Q_OBJECT
public:
    explicit NativeNotionView(NotionPagesScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return model_->navigationTitle(); }
    // A collection opened from the home goes back to the home.
    std::optional<QString> backTo() const override;
    void goBack() override { setSection(std::nullopt); }

    NotionPagesStore& model() const { return screen_.model(); }
    NotionPageRows& rows() const { return *rows_; }
    QToolButton* optionsButton() const { return barButton_; }
    QMenu* optionsMenu() const { return menu_; }
    QLabel* headerText() const { return header_; }
    QLabel* sampleLabel() const { return sample_; }
    QLabel* listHeader() const { return listHeader_; }
    MiniAppFootnote* collectionNotice() const { return collectionNotice_; }
    MiniDesignAction* retryCollection() const { return retryCollection_; }

    void open(int row);
    void openConnectionSheet() { raiseConnectionSheet(QStringLiteral("notion")); }
    void setSection(std::optional<NativeNotionSection> section);

private:
    void render();

    NotionPagesScreen& screen_;
    NotesSession& session_;
    NotionPagesStore* model_;
    NotionPageRows* rows_;
    QString shownTitle_;
    QLabel* header_;
    QLabel* sample_;
    QLabel* listHeader_;
    MiniAppFootnote* collectionNotice_;
    MiniDesignAction* retryCollection_;
    QString emptyStatus_;
    QVBoxLayout* emptyHolder_;
    QMenu* menu_;
    QActionGroup* sections_;
};

// One Notion page: its blocks as plain text by kind, the backend's notice, "Open in Notion" for a
// Notion link, and the ask bar.
class NativeNotionDetailView : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit NativeNotionDetailView(NotionPageScreen& screen, QWidget* parent = nullptr);

    // The most blocks drawn; the rest is named in a footnote.
    static constexpr int maxBlocks = 5000;

    QString title() const override { return QStringLiteral("Page"); }
    NotionPageStore& model() const { return *model_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* pathLabel() const { return path_; }
    MiniAppReaderText* blocksText() const { return blocks_; }
    QLabel* noContent() const { return noContent_; }
    MiniDesignFooter* noticeFooter() const { return notice_; }
    MiniDesignAction* openButton() const { return open_; }
    MiniDesignLoading* skeleton() const { return skeleton_; }
    NotesFailureBlock* failure() const { return failure_; }
    AskQuibbButton* askButton() const { return ask_; }
    QWidget* askBar() const { return askBar_; }
    QLabel* moreBlocks() const { return moreBlocks_; }

    // The plain text the blocks show, one paragraph per block, as the reader draws it.
    static QString blockText(const NativeNotionBlock& block);

private:
    void render();
    void fillBlocks();

    NotionPageScreen& screen_;
    NotesSession& session_;
    NotionPageStore* model_;
    qint64 builtRevision_ = -1;
    QWidget* content_;
    QLabel* title_;
    QLabel* path_;
    MiniAppReaderText* blocks_;
    QLabel* noContent_;
    QLabel* moreBlocks_;
    MiniDesignFooter* notice_;
    MiniDesignAction* open_;
    MiniDesignLoading* skeleton_;
    NotesFailureBlock* failure_;
    AskQuibbButton* ask_;
    QWidget* askBar_;
};

} // namespace tessary
