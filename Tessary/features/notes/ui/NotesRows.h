#pragma once

#include "Tessary/ui/kit/PaintedListView.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>

namespace tessary {

class ConnectorArtworkCache;

// What a row of a notes list draws; the models answer these roles from their stores' records.
namespace NotesRow {

enum class Kind { meeting, task, page, header, footnote, notice, action, progress };

enum Role {
    kindRole = Qt::UserRole + 1,
    linesRole, // QStringList: the lines under the title
    symbolRole, // the leading symbol's name
    tintRole, // QColor of the symbol and the badge
    badgeRole, // a trailing capsule's text
    featuredRole, // drawn as a highlighted card
    emojiRole, // a page icon drawn as text
    iconURLRole, // QUrl of a page icon's picture
    trailingRole, // a trailing symbol's name
    detailRole, // a header's trailing action text ("View all")
};

// The icon side of a page row, in pixels.
constexpr int iconSide = 32;

} // namespace NotesRow

// Paints every kind of notes row at a height that depends only on its kind and lines, never on
// the width: a meeting, a task with its priority badge, a Notion page with its icon, a section
// header, a footnote, a notice, an action and the progress row at the end of a list. Backend text
// is drawn as plain text and elided.
// `icons` draws the pictures of page icons; a picture still on its way shows the fallback.
QAbstractItemDelegate* notesRowPainter(ConnectorArtworkCache* icons = nullptr, QObject* parent = nullptr);

// A painted list of notes rows. A click or Return activates a row; the progress row at the end
// asks for more once a tenth of it is in view, again whenever its key changes while in view.
class NotesList : public PaintedListView {
    Q_OBJECT
public:
    explicit NotesList(QWidget* parent = nullptr);

    // Shows `model`'s rows; rows coming or going may bring the progress row into view.
    void setRows(QAbstractItemModel* model);

    // Activates a row as a click would (tests, keyboard).
    void activate(int row);
    // Checks whether the progress row is in view now.
    void checkPaging();
    // `key` names what the rows show (a search, a filter, a view): rows of another key start at
    // the top, while rows of the same key (a refresh, a further page) keep their place.
    void showing(const QString& key);

signals:
    void rowActivated(int row);
    // The progress row is in view.
    void pagingShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::optional<QString> key_;
};

} // namespace tessary
