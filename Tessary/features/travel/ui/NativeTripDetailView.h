#pragma once

#include "Tessary/features/travel/NativeTripShare.h"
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
    bool shareEnabled() const;
    QToolButton* shareButton() const { return share_; }
    QFileDialog* shareDialog() const { return shareDialog_; }
    bool showsShareError() const { return showShareError_; }

    void load(bool checkEligibility);
    void copyReference();
    void prepareShare(bool asPDF);
    void clearPreparedShare();
    void reset();
    // The texts the page shows, in order, for tests and assistive technologies.
    QStringList shownTexts() const;

    static QString eligibilityLine(const std::optional<QString>& checkedAt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> run(bool checkEligibility, CancellationToken cancel);
    void render();

    TripsSession& session_;
    NativeTripReference reference_;
    std::function<void(std::exception_ptr)> onUnavailable_;
    std::optional<NativeTripDetail> data_;
    bool loading_ = false;
    std::optional<QString> error_;
    qint64 attempt_ = 0;
    bool copied_ = false;
    std::optional<QString> eligibilityError_;
    std::optional<NativeTripSharePresentation> preparedShare_;
    bool showShareError_ = false;
    KeyedTask keyed_;

    QToolButton* share_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QPointer<QFileDialog> shareDialog_;
};

} // namespace tessary
