#pragma once

#include "Tessary/features/travel/NativeTripShare.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/travel/NativeTripModels.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class TripsSession;

// A booking's page: reference and status with the copy action, each item's photo and fact panels,
// the booking's updates, the changes and refunds with their re-check, and the hand-off to the
// chat; its share menu saves the itinerary as a PDF or shares its text and page images. It reads
// the booking again when shown, keeping what is on screen, and drops answers of an older attempt
// or another account.
class NativeTripDetailView : public QWidget {
    Q_OBJECT
public:
    NativeTripDetailView(TripsSession& session, NativeTripReference reference, std::optional<NativeTripDetail> cached,
                         std::function<void(std::exception_ptr)> onUnavailable, QWidget* parent = nullptr);
    ~NativeTripDetailView() override;

    const std::optional<NativeTripDetail>& data() const { return data_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& eligibilityError() const { return eligibilityError_; }
    bool copied() const { return copied_; }
    const std::optional<NativeTripSharePresentation>& preparedShare() const { return preparedShare_; }
    // Whether an itinerary is being made (off the window's thread) for the share menu.
    bool preparingShare() const { return preparingShare_; }
    // What the last share did ("Saved “Trip AB12.pdf” in Documents."), until the next one.
    const std::optional<QString>& shareNote() const { return shareNote_; }
    bool shareEnabled() const;
    QToolButton* shareButton() const { return share_; }
    QFileDialog* shareDialog() const { return shareDialog_; }
    bool showsShareError() const { return showShareError_; }

    void load(bool checkEligibility);
    void copyReference();
    // Makes the itinerary off the window's thread, then hands it to the share sheet.
    void prepareShare(bool asPDF);
    void clearPreparedShare();
    void reset();
    // The texts the page shows, in order, for tests and assistive technologies.
    QStringList shownTexts() const;

    static QString eligibilityLine(const std::optional<QString>& checkedAt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> run(bool checkEligibility, CancellationToken cancel);
    QCoro::Task<> makeShare(bool asPDF);
    void presentShare(std::optional<NativeTripSharePresentation> made);
    void syncShare();
    void placeShareStatus();
    void render();

    TripsSession& session_;
    NativeTripReference reference_;
    std::function<void(std::exception_ptr)> onUnavailable_;
    std::optional<NativeTripDetail> data_;
    bool loading_ = false;
    std::optional<QString> error_;
    Generation attempt_;
    bool copied_ = false;
    std::optional<QString> eligibilityError_;
    std::optional<NativeTripSharePresentation> preparedShare_;
    bool showShareError_ = false;
    bool preparingShare_ = false;
    Generation shareGeneration_;
    std::optional<QString> shareNote_;
    KeyedTask keyed_;

    QLabel* shareStatus_;
    QToolButton* share_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QPointer<QFileDialog> shareDialog_;
};

} // namespace tessary
