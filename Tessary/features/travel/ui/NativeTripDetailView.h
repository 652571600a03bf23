#pragma once

#include "Tessary/features/travel/NativeTripShare.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/travel/NativeTripModels.h"

#include <QFileDialog>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class TransientNotice;
class TripScreen;
class TripsSession;

// A booking's page: reference and status with the copy action, each item's photo and fact panels,
// the booking's updates, the changes and refunds with their re-check, and the hand-off to the
// chat; its share menu saves the itinerary as a PDF or shares its text and page images. Its screen
// reads the booking again each time the page shows, keeping what is on screen.
class NativeTripDetailView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeTripDetailView(TripScreen& screen, QWidget* parent = nullptr);
    ~NativeTripDetailView() override;

    QString title() const override { return QStringLiteral("Booking"); }
    // The share menu stands in the mini app's bar, beside the title.
    QWidget* barItem() override;

    const std::optional<NativeTripDetail>& data() const;
    bool loading() const;
    const std::optional<QString>& error() const;
    const std::optional<QString>& eligibilityError() const;
    bool copied() const { return copied_; }
    const std::optional<NativeTripSharePresentation>& preparedShare() const { return preparedShare_; }
    // Whether an itinerary is being made (off the window's thread) for the share menu.
    bool preparingShare() const;
    // What the last share did ("Saved “Trip AB12.pdf” in Documents."), for a short while and while
    // the page stays on screen.
    const std::optional<QString>& shareNote() const { return shareNote_; }
    bool shareEnabled() const;
    QToolButton* shareButton() const { return share_; }
    QFileDialog* shareDialog() const { return shareDialog_; }
    bool showsShareError() const { return showShareError_; }

    // Reads the booking again, checking eligibility when asked.
    void load(bool checkEligibility);
    void copyReference();
    // Makes the itinerary off the window's thread, then hands it to the share sheet.
    void prepareShare(bool asPDF);
    void clearPreparedShare();
    // Forgets what the share menu made or said (another account).
    void reset();
    // The texts the page shows, in order, for tests and assistive technologies.
    QStringList shownTexts() const;

    static QString eligibilityLine(const std::optional<QString>& checkedAt);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void presentShare(std::optional<NativeTripSharePresentation> made);
    void syncShare();
    void setShareNote(std::optional<QString> note);
    void render();

    TripScreen& screen_;
    TripsSession& session_;
    bool copied_ = false;
    std::optional<NativeTripSharePresentation> preparedShare_;
    bool showShareError_ = false;
    std::optional<QString> shareNote_;
    TransientNotice* shareNoteWhile_;

    QLabel* shareStatus_;
    QToolButton* share_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QPointer<QFileDialog> shareDialog_;
};

} // namespace tessary
