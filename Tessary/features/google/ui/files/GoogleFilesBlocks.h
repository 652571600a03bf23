#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/ListRows.h"
#include "TessaryCore/google/NativeGoogleFileModels.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

class QAbstractItemDelegate;

namespace tessary {

class MiniDesignAction;
class MiniDesignLoading;
class MiniDesignNotice;

// Backend text as plain, selectable, wrapping text in a kit style.
QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent, bool secondary = false,
                  QFont::Weight weight = QFont::Normal);

// A file reader's page: each appearance reads the file again, hiding the page stops the read, and the
// Refresh key stands for pulling the page down. Its read key is the session and the file.
class GoogleReaderPage : public MiniAppPage {
    Q_OBJECT
public:
    // The reader's screen, which the page owns and reads through.
    explicit GoogleReaderPage(MiniAppScreen* screen, QWidget* parent = nullptr);

    QString title() const override { return windowTitle(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The placeholder every Google files screen shows while its first load runs.
class NativeGoogleFilesSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit NativeGoogleFilesSkeleton(QWidget* parent = nullptr);
    MiniDesignLoading* loading() const { return loading_; }

private:
    MiniDesignLoading* loading_;
};

// The failure block: the screen's message, "Try again" and "Manage Google access", always both.
class NativeGoogleFilesFailure : public QWidget {
    Q_OBJECT
public:
    NativeGoogleFilesFailure(std::function<void()> retry, std::function<void()> onManage, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignAction* retryAction() const { return retry_; }
    MiniDesignAction* manageAction() const { return manage_; }

private:
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    MiniDesignAction* manage_;
};

// The icon of a file, drawn into a 36 × 42 frame.
struct NativeGoogleFileMark {
    static void paint(QPainter& painter, const QRectF& frame, const NativeGoogleFile& file);
};

// The listing as a painted model: section headers and file rows. Rows only grow by pages, so
// a page adds its own rows without rebuilding the rest.
class GoogleFileListRows : public ListRows {
    Q_OBJECT
public:
    enum Role { fileRole = Qt::UserRole + 1, headerRole, metadataRole };

    // Follows `rows` (a store's listing); `split` puts folders in their own section first (Drive).
    GoogleFileListRows(bool split, const std::vector<NativeGoogleFile>& rows, QObject* parent = nullptr);

    // The listing's edits, as its store announces them; only a next page's rows are looked at.
    void follow(const std::vector<RowChange>& changes);
    // Shows the listing, or nothing while it is not the current one.
    void setListing(bool listing);
    void setFilesHeader(const QString& header);
    const NativeGoogleFile* file(int row) const;
    void setDevice(DeviceCalendar device) { device_ = std::move(device); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    void followRowChange(const RowChange& change) override;

private:
    // Position of a list row: a header (-1 folders, -2 files) or an index into rows.
    int at(int row) const;
    int folderSectionSize() const { return folders_.empty() ? 0 : 1 + int(folders_.size()); }
    // Shows the listing anew from its first row.
    void rebuild();

    bool split_;
    const std::vector<NativeGoogleFile>& rows_;
    bool listing_ = false;
    std::vector<int> folders_;
    std::vector<int> others_;
    // What the two sections hold once the change being announced is applied.
    std::vector<int> nextFolders_;
    std::vector<int> nextOthers_;
    size_t synced_ = 0;
    QString filesHeader_;
    DeviceCalendar device_;
};

// Paints a header or a file row: the mark, the name, the type and date on one line or two.
QAbstractItemDelegate* googleFilePainter(QObject* parent = nullptr);

} // namespace tessary
