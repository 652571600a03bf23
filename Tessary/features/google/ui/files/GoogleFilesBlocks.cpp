/*
 * Supplies the shared pieces of the Google file pages: labels, loading and failure blocks, the
 * file mark, the list model and its row painter. The model arranges the store's flat rows as an
 * optional folders section followed by a files section, each with a header, and holds indexes
 * instead of files. A store change enters through follow(), which prepares the next index lists
 * and announces the change; followRowChange() then makes them current. The painter reads rows back
 * through the model's roles and file(), so a header is known by its role and a file by its index.
 */
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"

#include "Tessary/ui/style/Palette.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "TessaryCore/google/NativeGoogleFileRowPresentation.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessary {

namespace {

using FileRow = NativeGoogleFileRowPresentation;

// Row measuring and row painting share these values. The mark is 36 by 42, with a padding of 13
// above and below it and a gap of 14 before the text.
constexpr int fileMarkWidth = 36;
constexpr int fileMarkHeight = 42;
constexpr int filePadding = 13;
constexpr int fileSpacing = 14;

QFont fileNameFont()
{
    return MiniDesignText::font(TextStyle::body, QFont::DemiBold);
}

QFont fileCaptionFont()
{
    return MiniDesignText::font(TextStyle::caption);
}

// The kit's secondary colour, as every painted row of the application has it.
QColor fileSecondary()
{
    return Palette::secondaryLabel().current();
}

} // namespace

QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent, bool secondary, QFont::Weight weight)
{
    auto* label = new QLabel(text, parent);
    // File names and server messages are shown as written. With Qt's automatic detection, a file
    // named <b>x</b> would be rendered as bold text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(MiniDesignText::font(style, weight));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A palette role instead of a fixed colour lets the label follow a change of palette.
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

NativeGoogleFilesSkeleton::NativeGoogleFilesSkeleton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loading_ = new MiniDesignLoading(QStringLiteral("Loading files"), 4, this);
    layout->addWidget(loading_);
}

NativeGoogleFilesFailure::NativeGoogleFilesFailure(std::function<void()> retry, std::function<void()> onManage,
                                                   QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setAlignment(Qt::AlignHCenter);
    notice_ = new MiniDesignNotice(QStringLiteral("Files couldn’t load"), QString(),
                                   QStringLiteral("doc.badge.ellipsis"), this);
    retry_ = new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::primary, false,
                                  std::nullopt, std::nullopt, std::move(retry), this);
    manage_ =
        new MiniDesignAction(QStringLiteral("Manage Google access"), std::nullopt, MiniDesignActionKind::secondary,
                             false, std::nullopt, std::nullopt, std::move(onManage), this);
    layout->addWidget(notice_);
    layout->addWidget(retry_);
    layout->addWidget(manage_);
}

void NativeGoogleFilesFailure::setMessage(const QString& message)
{
    notice_->messageView()->setText(message);
}

void NativeGoogleFileMark::paint(QPainter& painter, const QRectF& frame, const NativeGoogleFile& file)
{
    const FileRow::Mark mark = FileRow::mark(file);
    if (mark.asset) {
        // The app's own artwork for the three editors: a page in the editor's colour.
        const QColor colour = mark.name == u"connection-docs"     ? QColor(0x42, 0x85, 0xF4)
                              : mark.name == u"connection-sheets" ? QColor(0x0F, 0x9D, 0x58)
                                                                  : QColor(0xF4, 0xB4, 0x00);
        // The page is 28 by 36 and shifted by half of that, so it is centred in the frame. In a
        // mark of 36 by 42 this leaves 4 at each side and 3 above and below.
        const QRectF page = QRectF(0, 0, 28, 36).translated(frame.center() - QPointF(14, 18));
        QPainterPath path;
        path.addRoundedRect(page, 4, 4);
        // Without save and restore, the white pen and the antialiasing would carry over to
        // whatever is painted next with the same painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, colour);
        painter.setPen(QPen(Qt::white, 2));
        for (int line = 0; line < 3; ++line) {
            // The three lines lie 14, 20 and 26 below the top of the page, with 6 left free at
            // each side.
            const double y = page.top() + 14 + line * 6;
            painter.drawLine(QPointF(page.left() + 6, y), QPointF(page.right() - 6, y));
        }
        painter.restore();
        return;
    }
    const QColor tint = mark.tint == FileRow::Tint::red ? QColor(0xFF, 0x3B, 0x30) : QColor(0x00, 0x7A, 0xFF);
    SystemSymbol::paint(painter, frame, mark.name, tint, MiniDesignText::pointSize(TextStyle::title2));
}

// ---- list model ----

GoogleFileListRows::GoogleFileListRows(bool split, const std::vector<NativeGoogleFile>& rows, QObject* parent)
    : ListRows(parent), split_(split), rows_(rows)
{
}

void GoogleFileListRows::follow(const std::vector<RowChange>& changes)
{
    // Nothing is tracked while the listing is off; setListing(true) rebuilds from all rows, so
    // changes missed here are not lost.
    if (!listing_)
        return;
    for (const RowChange& change : changes) {
        // Only an insertion that starts exactly where the last sync ended can be appended;
        // anything else rebuilds. With 20 rows synced, 10 inserted at 20 are appended if the store
        // holds at least 30, while a removal or an insertion at 5 resets the list.
        if (change.kind != RowChange::Kind::inserted || size_t(change.first) != synced_
            || synced_ + size_t(change.count) > rows_.size()) {
            rebuild();
            continue;
        }
        // Only the rows the page added are looked at.
        std::vector<int> newFolders;
        std::vector<int> newOthers;
        const size_t end = synced_ + size_t(change.count);
        for (size_t i = synced_; i < end; ++i) {
            if (split_ && rows_[i].isFolder())
                newFolders.push_back(int(i));
            else
                newOthers.push_back(int(i));
        }
        synced_ = end;
        // Both next lists start from the current ones, because each announced change replaces
        // both.
        nextFolders_ = folders_;
        nextOthers_ = others_;
        if (!newFolders.empty()) {
            // The first folder brings its header along. With no folders yet, 2 new ones insert 3
            // rows at 0; with 4 already there the section has 5 rows, so new ones go in at 5, just
            // before the files header.
            const int first = folders_.empty() ? 0 : folderSectionSize();
            const int count = int(newFolders.size()) + (folders_.empty() ? 1 : 0);
            nextFolders_.insert(nextFolders_.end(), newFolders.begin(), newFolders.end());
            applyRowChange({RowChange::Kind::inserted, first, count});
        }
        if (!newOthers.empty()) {
            // Read after the folder insertion, so the position already includes the rows added
            // there.
            const int first = rowCount();
            // The files join their list only now. Added earlier, they would have become current
            // with the folder insertion, and the row count would not have matched the count
            // announced for it.
            nextOthers_.insert(nextOthers_.end(), newOthers.begin(), newOthers.end());
            applyRowChange({RowChange::Kind::inserted, first, qsizetype(newOthers.size())});
        }
    }
}

void GoogleFileListRows::rebuild()
{
    nextFolders_.clear();
    nextOthers_.clear();
    synced_ = listing_ ? rows_.size() : 0;
    for (size_t i = 0; i < synced_; ++i)
        (split_ && rows_[i].isFolder() ? nextFolders_ : nextOthers_).push_back(int(i));
    // The files section keeps its header also when only folders are listed.
    const int count =
        listing_ ? (nextFolders_.empty() ? 0 : 1 + int(nextFolders_.size())) + 1 + int(nextOthers_.size()) : 0;
    // With 2 folders and 3 files the count is 3 + 1 + 3 = 7. An empty listing still has 1 row, the
    // files header, and a listing that is off has none.
    applyRowChange({RowChange::Kind::reset, 0, count});
}

void GoogleFileListRows::followRowChange(const RowChange&)
{
    // The visible lists change only here, while the announced change is being applied, so readers
    // of the model do not see rows before the view is told of them.
    folders_ = nextFolders_;
    others_ = nextOthers_;
}

void GoogleFileListRows::setListing(bool listing)
{
    if (listing == listing_)
        return;
    listing_ = listing;
    rebuild();
}

void GoogleFileListRows::setFilesHeader(const QString& header)
{
    if (header == filesHeader_)
        return;
    filesHeader_ = header;
    // Whenever there are rows, the files header is one of them and comes right after the folders
    // section, so this index exists and a single row is repainted.
    if (rowCount() > 0) {
        const int row = folderSectionSize();
        emit dataChanged(index(row), index(row));
    }
}

int GoogleFileListRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : followedCount();
}

// Turns a list row into an index into rows_, or -1 for the folders header and -2 for the files
// header. With 2 folders, row 0 gives -1, rows 1 and 2 the folders, row 3 gives -2 and row 4 the
// first file. The row must be in range.
int GoogleFileListRows::at(int row) const
{
    const int folderSize = folderSectionSize();
    if (row < folderSize)
        return row == 0 ? -1 : folders_[size_t(row - 1)];
    if (row == folderSize)
        return -2;
    return others_[size_t(row - folderSize - 1)];
}

const NativeGoogleFile* GoogleFileListRows::file(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const int i = at(row);
    // The pointer leads into the store's own vector, so it should be used at once and not kept
    // across a change of rows.
    return i < 0 ? nullptr : &rows_[size_t(i)];
}

QVariant GoogleFileListRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int i = at(index.row());
    if (i < 0) {
        const QString header = i == -1 ? QStringLiteral("Folders") : filesHeader_;
        // headerRole has a value for header rows and none for files, and the painter tells the two
        // apart by that.
        if (role == Qt::DisplayRole || role == headerRole)
            return header;
        return {};
    }
    const NativeGoogleFile& f = rows_[size_t(i)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return FileRow::name(f) + u'\n' + FileRow::metadata(f, device_);
    case metadataRole: return FileRow::date(f, device_).value_or(QString());
    // The position in the store's rows, which differs from the list row because of the headers and
    // the split.
    case fileRole: return i;
    default: return {};
    }
}

// ---- row painting ----

namespace {

// Whether type and date share one line at this width.
bool oneLine(const QFontMetrics& metrics, const QString& type, const QString& date, int width)
{
    if (date.isEmpty())
        return true;
    // The joined text needs 10 pixels to spare: in a width of 200 it stays on one line up to 190,
    // and at 191 the date moves to a second line.
    return metrics.horizontalAdvance(type + QStringLiteral(" · ") + date) + 10 <= width;
}

QSize fileRowSize(const QStyleOptionViewItem&, const QModelIndex& index)
{
    if (index.data(GoogleFileListRows::headerRole).isValid())
        return QSize(0, QFontMetrics(fileNameFont()).height() + 16);
    // Room for two caption lines is reserved even if one is enough, so the height does not depend
    // on the width. With a name height of 20 and a caption height of 14 the text takes 56, more
    // than the mark's 42, and the row becomes 82.
    const int text = QFontMetrics(fileNameFont()).height() + 5 + 2 * QFontMetrics(fileCaptionFont()).height() + 3;
    // The list stretches its rows to its width: the view's own width here would overflow its viewport.
    return QSize(0, 2 * filePadding + std::max(fileMarkHeight, text));
}

void paintFileRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    const QVariant header = index.data(GoogleFileListRows::headerRole);
    if (header.isValid()) {
        painter->setFont(fileNameFont());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(r.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          header.toString());
        return;
    }
    // The cast needs the view to use this model directly; with a proxy in between it gives null
    // and the row stays blank.
    const auto* list = qobject_cast<const GoogleFileListRows*>(index.model());
    const NativeGoogleFile* f = list ? list->file(index.row()) : nullptr;
    if (!f) {
        return;
    }
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, option.palette.color(QPalette::Highlight).lighter(170));
    const QRectF mark(r.left() + 12, r.center().y() - fileMarkHeight / 2.0, fileMarkWidth, fileMarkHeight);
    NativeGoogleFileMark::paint(*painter, mark, *f);

    const int x = int(mark.right()) + fileSpacing;
    const int width = r.right() - 12 - x;
    const QFontMetrics nameMetrics(fileNameFont());
    const QFontMetrics captionMetrics(fileCaptionFont());
    const QString type = f->typeLabel();
    const QString date = index.data(GoogleFileListRows::metadataRole).toString();
    const bool single = oneLine(captionMetrics, type, date, width);
    // Uses the lines actually drawn, not the reserved height, so the text is centred in the row in
    // both cases. With heights of 20 and 14 it is 39 for one caption line and 56 for two.
    const int textHeight = nameMetrics.height() + 5 + captionMetrics.height() * (single ? 1 : 2) + (single ? 0 : 3);
    int y = r.center().y() - textHeight / 2;
    painter->setFont(fileNameFont());
    painter->setPen(option.palette.color(QPalette::Text));
    // Only the name is shortened with an ellipsis; the type and the date are drawn as they are.
    painter->drawText(QRect(x, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                      nameMetrics.elidedText(FileRow::name(*f), Qt::ElideRight, width));
    y += nameMetrics.height() + 5;
    painter->setFont(fileCaptionFont());
    painter->setPen(fileSecondary());
    if (single) {
        const QString line = date.isEmpty() ? type : type + QStringLiteral(" · ") + date;
        painter->drawText(QRect(x, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
    } else {
        painter->drawText(QRect(x, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, type);
        painter->drawText(QRect(x, y + captionMetrics.height() + 3, width, captionMetrics.height()),
                          Qt::AlignLeft | Qt::TextSingleLine, date);
    }
}

} // namespace

// Joins the size and paint functions into one delegate, so a change of row layout has to be made
// in both.
QAbstractItemDelegate* googleFilePainter(QObject* parent)
{
    return new KitRowPainter(fileRowSize, paintFileRow, parent, {});
}

GoogleReaderPage::GoogleReaderPage(MiniAppScreen* screen, QWidget* parent) : MiniAppPage(screen, parent)
{
    screen->attach(this);
}

// Gives reader pages the same Refresh key as the library: the key is consumed here, and others go
// on to QWidget.
void GoogleReaderPage::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Refresh)) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tessary
