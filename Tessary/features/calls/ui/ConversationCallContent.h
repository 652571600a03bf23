/*
 * Declares the two widgets that show a phone call: a strip painted by hand for the participants,
 * and a page that holds the strip together with the recording controls, outcome, notice and
 * transcript. The page works from a store, a playback object and a clock that it keeps by
 * reference, and it asks for the session token through a stored function. Transcript lines live in
 * a vector of rows, so a row is known by its index. Both widgets start with empty state and null
 * pointers, which their methods fill in later.
 */
#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/calls/ConversationCallPresentation.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// Forward declarations are enough for the pointers and references used below. A source file that
// calls into these classes has to include their headers itself.
class QAbstractButton;
class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class ConversationCallPlayback;
class ConversationCallStore;
class MiniDesignLabel;

// The participants, their level bars and the status line with its running clock.
class CallParticipantsStrip : public QWidget {
    Q_OBJECT
public:
    explicit CallParticipantsStrip(Clock& clock, QWidget* parent = nullptr);

    void setState(const PhoneCallDetail& call, std::optional<QString> contactName, bool reconnecting, bool arrival);
    // What the status line reads now.
    QString statusText() const;
    // The reference points into the strip itself, so it must not be kept beyond the strip's life.
    const ConversationCallPresentation::Tile& assistantTile() const { return assistant_; }
    const ConversationCallPresentation::Tile& partyTile() const { return party_; }
    double barHeight(int index) const;
    // Tells whether the timer behind the running clock is scheduled, which is not the same as
    // asking whether a call is set.
    bool clockRunning() const { return clock_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintTile(QPainter& painter, const QRectF& column, const ConversationCallPresentation::Tile& tile);
    void updateClock();

    // The Clock given to the constructor, kept by reference, so it must outlive the strip. Mind
    // the names: in this class `clock_` is a QTimer, while in ConversationCallContent `clock_` is
    // the Clock.
    Clock& time_;
    // Can be empty, so code that reads the call's details has to check it first.
    std::optional<PhoneCallDetail> call_;
    ConversationCallPresentation::Tile assistant_;
    ConversationCallPresentation::Tile party_;
    bool reconnecting_ = false;
    bool arrival_ = false;
    bool active_ = false;
    QTimer clock_;
    // 0 at rest, 1 announcing; the bars and tiles move between the two.
    QVariantAnimation motion_;
    double progress_ = 0;
};

// One call shown in full: header, participants, recording, outcome and transcript. The
// transcript grows by the lines that arrive, each added on its own.
class ConversationCallContent : public QWidget {
    Q_OBJECT
public:
    // The store, playback and clock are kept as references and the two functions are stored for
    // later calls. All of them, and whatever the functions capture, must stay valid as long as
    // this widget can use them.
    ConversationCallContent(ConversationCallStore& store, ConversationCallPlayback& playback,
                            std::function<std::optional<QString>()> token, std::function<void()> retryRecording,
                            Clock& clock, QWidget* parent = nullptr);

    void setContactName(std::optional<QString> name);

    // ---- the recording ----
    void playRecording(double seconds);
    void togglePlayback();
    void retryPlayback();

    // ---- following the newest line ----
    bool following() const { return following_; }
    bool arrival() const { return arrival_; }
    bool jumpVisible() const;
    void jumpToLatest();
    // The user scrolled the transcript themselves.
    void userScrolled();

    // ---- what is shown, for tests ----
    qsizetype rowCount() const { return qsizetype(rows_.size()); }
    // Being optional, the result tells "no row" apart from row 0, so test it before using the
    // number.
    std::optional<qsizetype> highlightedRow() const { return highlighted_; }
    QString rowLabel(qsizetype index) const;
    // The time of a row: empty when none, and whether it plays the recording.
    QPair<QString, bool> rowTime(qsizetype index) const;
    QAbstractButton* rowTimeButton(qsizetype index) const;
    bool showsRecordingPanel() const;
    ConversationCallPresentation::RecordingPanel panel() const;
    QStringList outcomeTexts() const;
    QString noticeText() const;
    CallParticipantsStrip* strip() const { return strip_; }
    QScrollArea* scrollArea() const { return scroll_; }

signals:
    // The recording notice's "Try again".
    void retryRequested();

private:
    // The plain pointers to one transcript line's widgets. A Row owns nothing: copying it or
    // dropping it from the vector leaves the widgets alive, so their lifetime rests with their Qt
    // parents or an explicit delete.
    struct Row {
        QWidget* widget = nullptr;
        QLabel* label = nullptr;
        QLabel* time = nullptr;
        QAbstractButton* timeButton = nullptr;
        QLabel* content = nullptr;
    };

    void build();
    void refresh();
    void refreshHeader(const PhoneCallDetail& call);
    void refreshPanel(const PhoneCallDetail& call);
    void refreshOutcome(const PhoneCallDetail& call);
    void refreshNotice();
    void syncRows(const PhoneCallDetail& call);
    void refreshRowTimes(const PhoneCallDetail& call);
    void refreshHighlight(const PhoneCallDetail& call);
    void appendRow(const PhoneCallDetail& call, qsizetype index);
    // Static, as it works from the row and time it is given and has no access to the page's own
    // members.
    static void showTime(Row& row, const ConversationCallPresentation::TurnTime& time);
    void arrivingTurnChanged();
    void scrollToLatest(bool animated);
    CallPlaybackSnapshot snapshot() const;
    std::optional<QString> token() const;

    ConversationCallStore& store_;
    ConversationCallPlayback& playback_;
    // The session's token, read as the recording is asked for.
    std::function<std::optional<QString>()> token_;
    std::function<void()> retryRecording_;
    Clock& clock_;
    std::optional<QString> contactName_;

    // Starts true, so a new page counts as following the newest line until something clears it.
    bool following_ = true;
    bool arrival_ = false;
    QTimer arrivalEnd_;
    std::optional<qsizetype> highlighted_;
    quint64 renderedReplacements_ = 0;
    std::optional<QPair<bool, double>> rowTimeBasis_;

    // The widget pointers from here on start null and own nothing. A method that uses one must run
    // after it has been assigned.
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* kind_ = nullptr;
    MiniDesignLabel* objective_ = nullptr;
    MiniDesignLabel* started_ = nullptr;
    CallParticipantsStrip* strip_ = nullptr;
    QWidget* panelCard_ = nullptr;
    QAbstractButton* playButton_ = nullptr;
    QAbstractButton* backButton_ = nullptr;
    QAbstractButton* forwardButton_ = nullptr;
    QToolButton* speedButton_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* positionText_ = nullptr;
    QLabel* durationText_ = nullptr;
    QWidget* loadingRow_ = nullptr;
    QAbstractButton* failureButton_ = nullptr;
    QWidget* outcome_ = nullptr;
    QWidget* headlineRow_ = nullptr;
    QLabel* checkmark_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* failureReason_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QAbstractButton* noticeRetry_ = nullptr;
    QTimer noticeFlip_;
    MiniDesignLabel* transcriptHeading_ = nullptr;
    MiniDesignLabel* emptyTranscript_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    // Its size is what rowCount() reports, so adding or removing a transcript line has to change
    // this vector and the widgets on screen together.
    std::vector<Row> rows_;
    QAbstractButton* jump_ = nullptr;
    bool updatingSlider_ = false;
};

} // namespace tessary
