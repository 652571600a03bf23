#pragma once

#include "Tessary/features/chat/ConversationFileAction.h"
#include "Tessary/features/chat/ConversationFileDrag.h"
#include "Tessary/features/chat/ConversationScrollAnchoring.h"
#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "Tessary/features/chat/ui/ConversationRowLayout.h"
#include "Tessary/features/chat/ui/ConversationTextLayoutCache.h"
#include "Tessary/ui/kit/NativeChatLinkPreview.h"
#include "TessaryCore/base/CancellationToken.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;

namespace tessary {

// The chat timeline as one painted, virtualised list: rows not on screen are never laid out
// (their height is estimated until they show), each row is measured once per content and width,
// and a change of one message lays out and paints that row alone. It scrolls itself to the end as
// ConversationScrollAnchoring decides and reports what the user does through its callbacks.
class ConversationHistoryView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Services {
        std::function<std::optional<QString>()> token;
        ConversationFileDrag::Download download; // the backend's files, with the session token
        // The preview of a link card (a vault request or a set-up link); without one no card shows.
        std::function<QCoro::Task<std::optional<NativeChatLinkPreview>>(QUrl link, CancellationToken cancel)>
            linkPreview;
    };
    // A link card as assistive technologies read it: a button named by its preview's title.
    struct AccessibleCard {
        QString name;
        QRect rect; // on the screen
        QUrl url;
    };
    struct Callbacks {
        // Scrolled near the top: the screen reads the older messages.
        std::function<void()> olderWanted;
        std::function<void(const ConversationMessage&)> retry;
        std::function<void(const QUrl&)> openURL;
        std::function<void(const ConversationFile&)> openFile;
        std::function<void(const ConversationFile&, ConversationFileAction)> fileAction;
        std::function<void(const QString&)> copyText;
    };

    ConversationHistoryView(ConversationTimelineRows* model, Services services, Callbacks callbacks,
                            QWidget* parent = nullptr);
    ~ConversationHistoryView() override;

    // What the page gives every row.
    void setContentWidth(double width);
    void setTopInset(double inset);
    void setOpeningFileURL(const std::optional<QString>& url);
    void setCheckingDelivery(bool checking);
    void setLoadingOlder(bool loading);
    void setReduceMotion(bool reduce);
    void setComposerFocused(bool focused);
    // The composer took the keyboard focus: the end comes into view when it is the composer's.
    void keyboardShown();
    // Another account: pictures of the old one go at once and load again.
    void tokenChanged();

    void scrollToEnd(bool animated);
    const ConversationScrollAnchoring& anchoring() const { return anchoring_; }
    QAbstractButton* scrollToLatestButton() const { return scrollButton_; }

    // Geometry, for tests and the benchmark.
    double contentHeight() const;
    double offset() const { return offset_; }
    double maxOffset() const;
    QRectF rowRect(int row) const;
    int rowAt(double y) const;
    // The rows laid out so far (each layout of a row counts), and the texts measured.
    quint64 rowLayouts() const { return rowLayouts_; }
    // The rows painted so far (each paint of a row counts).
    quint64 rowPaints() const { return rowPaints_; }
    const ConversationTextLayoutCache& texts() const { return texts_; }
    // Lays out the rows in view now, as the next paint would.
    void layOutVisibleRows();
    // The layout of a row on screen (laid out if needed); none for a row out of view.
    const ConversationRowLayout* visibleLayout(int row);
    bool animating() const { return frameTimer_.isActive(); }

    // What assistive technologies read of the rows.
    void setAssistantName(const QString& name);
    int accessibleRowCount() const { return model_->rowCount(); }
    // The link cards a row shows, in order.
    std::vector<AccessibleCard> accessibleCards(int row);
    unsigned accessibleCardID(int row, int card, const std::function<unsigned(int, int)>& make);
    // Presses a card as a click on it would.
    void activateCard(int row, int card);
    QString accessibleRowText(int row) const;
    QString accessibleRowHint(int row) const;
    // The registered interface of a row, made by `make` the first time it is asked for.
    unsigned accessibleRowID(int row, const std::function<unsigned(int)>& make);

signals:
    void scrollToBottomShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct CachedLayout {
        quint64 revision = 0;
        double width = -1;
        quint64 images = 0;
        ConversationRowLayout layout;
    };
    struct ImageEntry {
        ConversationImagePreview preview;
        std::optional<QString> token;
    };
    struct LinkEntry {
        bool loading = true;
        std::optional<NativeChatLinkPreview> preview;
    };

    // Heights: a Fenwick tree over each row's height plus its spacing.
    void resetHeights();
    void setHeight(int row, double height);
    double prefix(int rows) const;
    void appendHeight(double height);
    double rowTop(int row) const;

    double columnWidth() const;
    double topPadding() const;
    ConversationRowContext rowContext();
    ConversationRowLayout& layoutFor(int row);
    void visibleRows(int& first, int& last) const;
    void syncScrollBar();
    void setOffset(double offset);
    void geometryChanged();
    void invalidateLayouts();
    void rowsTouched(int first, int last);
    bool visibleRowsCurrent() const;
    void newestMaybeChanged();
    void lastMessageChanged(const std::optional<ConversationMessage>& before,
                            const std::optional<ConversationMessage>& after);
    void apply(ConversationScrollAnchoring::Scroll scroll);
    ConversationImagePreview imagePreview(const QString& url);
    QCoro::Task<> loadImage(QString url, QString token, quint64 generation);
    std::optional<NativeChatLinkPreview> linkPreview(const QUrl& link);
    QCoro::Task<> loadLinkPreview(QUrl link);
    void dropCardInterfaces();
    std::optional<QImage> localImage(const ConversationPreparedImage& image);
    void updateAnimation(const QRect& area);
    void withdrawDragScopes(const QSet<QString>& keep);
    void startDrag(const ConversationFile& file);
    std::optional<std::pair<int, ConversationRowLayout::Hit>> hitAt(QPoint point);
    void activate(int row, const ConversationRowLayout::Hit& hit);
    // Rows came, went or were all replaced: what names rows by position goes, and the list is drawn again.
    void rowsRestructured();

    ConversationTimelineRows* model_;
    Services services_;
    Callbacks callbacks_;
    ConversationTextLayoutCache texts_;
    ConversationScrollAnchoring anchoring_;

    std::vector<double> heights_;
    std::vector<double> tree_;
    QHash<int, CachedLayout> layouts_;
    quint64 rowLayouts_ = 0;
    quint64 rowPaints_ = 0;

    double contentWidth_ = 820;
    double topInset_ = 104;
    std::optional<QString> openingFileURL_;
    bool checkingDelivery_ = false;
    bool loadingOlder_ = false;
    bool reduceMotion_ = false;
    bool composerFocused_ = false;

    double offset_ = 0;
    bool pinEnd_ = false;
    bool syncingBar_ = false;
    bool shownOnce_ = false;
    std::optional<QString> lastDisplayID_;
    QVariantAnimation scrollAnimation_;
    double animationStart_ = 0;

    QHash<QString, ImageEntry> images_;
    quint64 imageRevision_ = 0;
    QHash<QString, LinkEntry> links_;
    CancellationToken linkLoads_;
    QHash<QPair<int, int>, unsigned> accessibleCards_;
    quint64 imageGeneration_ = 0;
    QHash<QUuid, std::optional<QImage>> localImages_; // nullopt while decoding
    QHash<QString, std::shared_ptr<ConversationDragScope>> dragScopes_;

    QTimer frameTimer_;
    QRect animatedArea_;
    QElapsedTimer clock_;
    QAbstractButton* scrollButton_ = nullptr;

    QString assistantName_;
    QHash<int, unsigned> accessibleRows_;

    std::optional<std::pair<int, ConversationRowLayout::Hit>> pressed_;
    QPoint pressPoint_;
};

} // namespace tessary
