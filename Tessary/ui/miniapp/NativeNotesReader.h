#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/notes/NotesRules.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace tessary {

class MiniDesignAction;
class MiniDesignEmpty;

// Why a provider's content cannot be shown, with the button that opens its connection (except while
// the provider is unavailable for the account).
class NativeNotesConnectionNotice : public QWidget {
    Q_OBJECT
public:
    NativeNotesConnectionNotice(const QString& name, const QString& status, std::function<void()> manage,
                                QWidget* parent = nullptr);

    MiniDesignEmpty* empty() const { return empty_; }
    // The "Manage connection" button, or nullptr.
    MiniDesignAction* manageButton() const { return manage_; }

    struct Texts {
        QString title;
        QString message;
        bool button;
    };
    static Texts texts(const QString& name, const QString& status);

private:
    MiniDesignEmpty* empty_;
    MiniDesignAction* manage_ = nullptr;
};

// A notes provider's connection page framed as a sheet with "Done": over a mini app's page it stands
// under the mini app's one bar, titled with the service's name, its "Done" at the bar's trailing end.
// The page belongs to the connections screens, which the application hands in once (features do not
// see each other).
class NativeNotesConnectionSheet : public MiniAppPage {
    Q_OBJECT
public:
    // Builds the connection page of a service, with its first-load report turned off.
    using PageBuilder = std::function<QWidget*(const ConnectionService& service, QWidget* parent)>;
    static void setPageBuilder(PageBuilder builder);

    NativeNotesConnectionSheet(const QString& provider, std::function<void()> dismiss, QWidget* parent = nullptr);

    // The first non-Google service of the catalogue with exactly this provider id.
    static std::optional<ConnectionService> service(const QString& provider);
    // The page, or nullptr when no service matches (the sheet stays empty).
    QWidget* page() const { return page_; }
    QAbstractButton* doneButton() const { return done_; }

    QString title() const override { return title_; }
    QWidget* barItem() override { return done_; }

private:
    QString title_;
    QWidget* page_ = nullptr;
    QAbstractButton* done_ = nullptr;
};

// A light-Markdown note shown line by line with a fixed set of block styles: headings, task items,
// bullets, quotes, tables (runs of table rows) and plain lines. Inline Markdown goes through cmark-gfm on a safe path:
// pictures become their alternative text, and only web links without credentials stay links. The
// first 256 KiB of a note are shown, built and laid out off the window's thread; past them the note
// says it is too long to show here.
class NativeSafeNoteText : public MiniAppReaderText {
    Q_OBJECT
public:
    explicit NativeSafeNoteText(const QString& text, QWidget* parent = nullptr);

    enum class LineKind { heading, taskOpen, taskDone, bullet, quote, tableRow, body };
    struct Line {
        LineKind kind;
        QString text; // what follows the line's marker (the whole line for a table row or body line)
    };
    static Line classify(const QString& line);

    // One run of a line's inline rendering.
    struct Run {
        QString text;
        bool bold = false;
        bool italic = false;
        bool strike = false;
        bool code = false;
        std::optional<QUrl> link;
    };
    static QList<Run> inlineRuns(const QString& markdown);
    // The cells of one table row, between its unescaped pipes; past the last column the rest stays
    // in it.
    static QStringList tableCells(QStringView row);
    // A row of dashes (each with an optional colon at either end) under a table's header row.
    static bool isTableDelimiter(const QStringList& cells);
    static constexpr qsizetype maxTableColumns = 32;
    static constexpr qsizetype maxTableRows = 500;

    // What the reader's building thread does: the note's document, within the deadline.
    static void build(QTextDocument& document, const QString& text, const QFont& body, const QColor& secondary,
                      const ReaderDeadline* deadline, ReaderBuild& result);
    static QString tooLongText() { return QStringLiteral("This message is too long to show here."); }
    static constexpr int maxRunsPerLine = 500;

    void setOpenURL(std::function<void(const QUrl&)> open) { open_ = std::move(open); }

private:
    std::function<void(const QUrl&)> open_;
};

} // namespace tessary
