#pragma once

#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace tessary {

class KitScrim;

// A sheet of the money screens (moving or setting money, choosing a month or filters). It dims the
// window behind with the kit's scrim and draws a hairline frame of its own, since no window manager
// may draw one, and opens over the window's content, below its menu bar, no larger than that room.
//
// A sheet that moves or sets money (`returnPressesNothing`) also keeps Return and Enter in one of
// its fields from pressing a button the user did not choose: a dialog would otherwise press its
// first button, a preset amount that replaces the one typed or the Close that drops the sheet. A
// focused button still takes them itself. For the same reason no button is its default, whose look
// would draw a preset as chosen.
class MoneySheet : public QDialog {
    Q_OBJECT
public:
    explicit MoneySheet(QWidget* parent = nullptr, bool returnPressesNothing = true);

    // The dimming over the window behind; none while the sheet is hidden.
    QWidget* scrim() const;
    // Where the sheet may stand, in global coordinates: the content of the window it opens over
    // (below a menu bar), less the kit's margin; none when that window isn't on screen.
    static std::optional<QRect> room(const QWidget* sheet);
    // The size the sheet's own content may take in that room, once its frame (if any) is taken off.
    static std::optional<QSize> contentRoom(const QWidget* sheet);
    // Fits the sheet into its room (as far as its layout lets it) and centres it there.
    void place();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QMargins frameMargins(const QWidget* sheet);

    KitScrim* scrim_;
    QWidget* frame_;
    bool returnPressesNothing_;
};

} // namespace tessary
