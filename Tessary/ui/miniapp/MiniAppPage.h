#pragma once

#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/base/KeyedTask.h"

#include <QWidget>

#include <optional>

namespace tessary {

// What a page reads, kept beside the page rather than in it: the page says when (shown, its key
// moved, refreshed), the read says what. The feature's screen implements it; it owns the store.
class MiniAppRead {
public:
    virtual ~MiniAppRead() = default;
    // What the page reads now: the account and the filters it shows.
    virtual QString readKey() const = 0;
    // Whether what is loaded already answers `key`: then showing the page or coming back to it
    // (a sheet closed over it) reads nothing. A read that fetches on every appearance says false.
    virtual bool hasRead(const QString& key) const = 0;
    // Starts the read of the first page. A keyed read (`again` false) stops when `cancel` fires;
    // a read again (the refresh key, "Try again", the mini app shown again) has no token.
    virtual void read(bool again, CancellationToken cancel) = 0;
};

// How the bar's back place reads over a page: its words (a sheet's "Cancel" in place of the page
// below's title), the symbol before them (none for "Cancel"), its ink, and whether it can be pressed.
struct MiniAppBackPlace {
    QString text;
    QString accessibleName; // "Back" when empty
    std::optional<QString> symbol;
    std::optional<DynamicColour> ink;
    bool enabled = true;
};

// A page of a mini app: its title, whether the back control may show, the item it puts at the
// bar's trailing edge, and its read. While the page is visible the read follows its key: a new key
// cancels the read in flight and starts another, unless what is loaded answers it; hiding the page
// cancels its reads, and showing it asks for the key again.
class MiniAppPage : public QWidget {
    Q_OBJECT
public:
    // `read` may be none (a page that reads nothing); it must outlive the page.
    explicit MiniAppPage(MiniAppRead* read = nullptr, QWidget* parent = nullptr);

    virtual QString title() const = 0;
    // False while the page must not be left (a change in flight).
    virtual bool allowsBack() const { return true; }
    // Shown at the bar's trailing edge while the page is on top; the page keeps it.
    virtual QWidget* barItem() { return nullptr; }
    // A first page that opened a place of its own (a collection over its home) names the place it
    // goes back to, and goes there on goBack(); it tells of a change with barChanged().
    virtual std::optional<QString> backTo() const { return std::nullopt; }
    virtual void goBack() { }
    // The back place over this page when it reads otherwise than the stack's own; barChanged() when
    // it changes.
    virtual std::optional<MiniAppBackPlace> backPlace() const { return std::nullopt; }
    // The back place or Escape over this page: true when the page answers it itself (its Cancel,
    // which may ask first); false and the stack goes back.
    virtual bool takeBack() { return false; }

    // Reads the first page again whatever is loaded.
    void refresh();
    // The key may have moved (a search, a filter, the account): reads it while the page is visible.
    void runKeyed();
    // The token for reading the page after `cursor`; it fires when the page hides or another page
    // is read.
    CancellationToken pageToken(const QString& cursor);
    // The same, or none when the page after `cursor` was asked for already since the page last
    // showed: a page that failed is asked again only once the page shows again.
    std::optional<CancellationToken> newPageToken(const QString& cursor);

signals:
    void barChanged();

protected:
    void setRead(MiniAppRead* read) { read_ = read; }
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    MiniAppRead* read_;
    KeyedTask task_;
    KeyedTask paging_;
};

} // namespace tessary
