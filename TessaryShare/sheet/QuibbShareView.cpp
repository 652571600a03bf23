/*
 * Draws the share sheet from a ShareModel and feeds the user's edits back to it. The model holds
 * the state: its changed signal runs sync(), which derives a QuibbSharePresentation and applies it
 * to the widgets, while typing and the send button call into the model. Content can arrive after
 * the sheet is built, so its card stays hidden until then and is filled a single time. The compose
 * page and the chat picker share one stack, with the top bar outside it. Closing is left to the
 * cancel and complete callbacks that the owner passes in.
 */
#include "TessaryShare/sheet/QuibbShareView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryShare/sheet/ShareChatPicker.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr int columnWidth = 560;
constexpr int previewWidth = 280;
// Also the fixed height of the preview strip, so a photo tile fills the strip and an 80 high file
// card fits inside it.
constexpr int photoHeight = 168;

// Uses the painter as it is, so the caller sets antialiasing and opacity first.
void fillRounded(QPainter& p, const QRectF& box, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, colour);
}

// The two fixed names repeat those that ShareChatRows::data() gives its rows; change them
// together, or the button and the picker will disagree. An existing chat shows the title stored in
// the destination, not one looked up in the chat list.
QString destinationName(const ShareModel::Destination& d)
{
    switch (d.kind) {
    case ShareModel::Destination::Kind::main: return QStringLiteral("Main chat");
    case ShareModel::Destination::Kind::newChat: return QStringLiteral("New side chat");
    case ShareModel::Destination::Kind::existing: break;
    }
    return d.title;
}

// A transparent surface whose only drawing is a rounded card.
class Card : public QWidget {
public:
    Card(double radius, DynamicColour fill, bool hairline, QWidget* parent)
        : QWidget(parent), radius_(radius), fill_(std::move(fill)), hairline_(hairline)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        fillRounded(p, box, radius_, fill_.current());
        if (hairline_) {
            QColor line = Palette::separator().current();
            line.setAlphaF(0.65f);
            QPainterPath edge;
            // The 0.5 wide pen is centred on its path, so an inset of 0.25 keeps the whole
            // hairline inside the widget; without it the outer half would be clipped.
            edge.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), radius_, radius_);
            p.strokePath(edge, QPen(line, 0.5));
        }
    }

private:
    double radius_;
    DynamicColour fill_;
    bool hairline_;
};

// One file of the share: the picture when it decodes, else a card with its name.
class SharePreview : public QWidget {
public:
    SharePreview(const ConversationPreparedImage& file, QWidget* parent) : QWidget(parent), name_(file.filename)
    {
        // Starts as a file card. An image type raises the height to photoHeight at once, before
        // decoding, so the layout does not jump when the picture arrives; only a failed decode
        // brings it back to 80.
        setFixedHeight(80);
        setFixedWidth(previewWidth);
        setAccessibleName(name_);
        if (!file.mimeType.startsWith(u"image/"))
            return;
        photo_ = true;
        setFixedHeight(photoHeight);
        setAccessibleName(QStringLiteral("Shared photo"));
        // Decoded off the window's thread, like every picture.
        DecodingService::deliver(DecodingService::shared().decode(file.data, PicturePurpose::thumbnail,
                                                                  QSize(previewWidth, photoHeight) * 2,
                                                                  Qt::KeepAspectRatio, this),
                                 this, [this](const Picture& picture) {
                                     if (picture.ok()) {
                                         image_ = picture.image;
                                     } else {
                                         // Clearing photo_ switches both paintEvent() and label()
                                         // to the file card. The height and the accessible name
                                         // were set for a photo above, so they have to be put back
                                         // by hand.
                                         photo_ = false;
                                         setFixedHeight(80);
                                         setAccessibleName(name_);
                                     }
                                     update();
                                 });
    }
    // Reports a photo while decoding is still under way, and the file's name once decoding has
    // failed.
    QString label() const { return photo_ ? QStringLiteral("photo") : name_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (photo_) {
            // Still decoding: the tile keeps its space but draws nothing.
            if (image_.isNull())
                return;
            // Fits the picture into the tile without cropping, flush left and centred vertically.
            // A 560 by 140 picture in the 280 by 168 tile is drawn 280 by 70, starting at y = (168
            // - 70) / 2 = 49.
            const QSizeF shown = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF box(QPointF(0, (height() - shown.height()) / 2), shown);
            // The corners are rounded on the drawn picture, not on the tile, so a picture narrower
            // or lower than the tile still gets all four.
            QPainterPath clip;
            clip.addRoundedRect(box, 16, 16);
            p.setClipPath(clip);
            p.drawImage(box, image_);
            return;
        }
        fillRounded(p, QRectF(rect()), 16, Palette::canvas().current());
        SystemSymbol::paint(p, QRectF(16, height() / 2.0 - 14, 28, 28), QStringLiteral("doc.text"),
                            Palette::secondaryText().current(), 22);
        QFont font = MiniDesignText::font(TextStyle::subheadline, QFont::Medium);
        p.setFont(font);
        p.setPen(Palette::primaryText().current());
        // The name starts after the 16 margin, the 28 icon and a 14 gap, at x = 58, and keeps 16
        // free on the right. In a 280 wide card that leaves 206 for the text, which wraps.
        p.drawText(QRectF(16 + 28 + 14, 16, width() - 16 - 28 - 14 - 16, height() - 32),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, name_);
    }

private:
    QString name_;
    bool photo_ = false;
    QImage image_;
};

// A small painted symbol.
class SymbolMark : public QWidget {
public:
    SymbolMark(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SystemSymbol::paint(p, QRectF(rect()), name_, Palette::secondaryText().current(), 15);
    }

private:
    QString name_;
};

} // namespace

// Where the share goes: its name, and a chevron that opens the picker.
class ShareDestinationButton : public QAbstractButton {
public:
    explicit ShareDestinationButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("share.destination"));
        setMinimumHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(MiniDesignText::font(TextStyle::body));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return QSize(200, 52); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so the fill, the name and the chevron all fade together
        // when the sheet locks the button.
        p.setOpacity(isEnabled() ? 1.0 : 0.45);
        fillRounded(p, QRectF(rect()), 18, Palette::accentSoft().current());
        const QRectF inner = QRectF(rect()).adjusted(18, 0, -18, 0);
        p.setPen(Palette::primaryText().current());
        p.setFont(font());
        // Keeps 12 for the chevron and a 14 gap before it. At a width of 200 the inner box runs
        // from 18 to 182, the chevron takes 170 to 182, and the name is elided at 156.
        const QRectF name = inner.adjusted(0, 0, -(12 + 14), 0);
        p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, int(name.width())));
        SystemSymbol::paint(p, QRectF(inner.right() - 12, inner.center().y() - 6, 12, 12),
                            QStringLiteral("chevron.right"), Palette::primaryText().current(), 10, true);
    }
};

QuibbSharePresentation QuibbSharePresentation::of(const ShareModel& model)
{
    QuibbSharePresentation p;
    // Busy is tested first: during a retry both conditions hold, and the button must read as
    // sending.
    p.sendTitle = model.busy()         ? QStringLiteral("Sending\u2026")
                  : model.submission() ? QStringLiteral("Retry")
                                       : QStringLiteral("Send");
    p.sendEnabled = model.canSend();
    p.cancelEnabled = !model.busy();
    // A submission locks the destination and the message even when nothing is being sent. A retry
    // repeats the frozen turn, so later edits would show something other than what goes out.
    p.editable = !model.busy() && !model.submission();
    p.closable = !model.busy();
    p.destination = destinationName(model.destination());
    // A message of exactly longestText passes. QString::size() counts UTF-16 units, so a character
    // outside the basic plane, as many emoji are, counts as two.
    p.lengthWarning = model.content() && model.message().size() > ShareContent::longestText;
    // The spinner stands for the first load and ends with either outcome, content or an error.
    p.spinner = !model.content() && !model.error();
    return p;
}

std::optional<QString> QuibbSharePresentation::linkHost(const QString& text)
{
    // Strict parsing refuses characters such as spaces, so a web link followed by a few words is
    // treated as plain text instead of being read as one long link. Other schemes and links
    // without a host are refused below.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

// The model is not owned and must outlive the view, which keeps a plain pointer to it. Either
// callback may be empty. The widgets are built first and the model is connected last, because
// sync() touches nearly all of them.
QuibbShareView::QuibbShareView(ShareModel* model, std::function<void()> cancel, std::function<void()> complete,
                               QWidget* parent)
    : QWidget(parent), model_(model), cancelAction_(std::move(cancel)), completeAction_(std::move(complete))
{
    auto* layout = flatColumn(this, 0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 6, 16, 6);
    cancel_ = new KitTextButton(QStringLiteral("Cancel"), MiniDesignText::font(TextStyle::body), 44, 0, this);
    cancel_->setObjectName(QStringLiteral("share.cancel"));
    // This title is replaced by the sync() call at the end of the constructor.
    send_ = new KitTextButton(QStringLiteral("Sending\u2026"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                              44, 0, this);
    send_->setObjectName(QStringLiteral("share.send"));
    auto* title =
        new MiniDesignLabel(QStringLiteral("Quibb"), MiniDesignText::serifFont(TextStyle::body, QFont::DemiBold),
                            Palette::primaryText(), this);
    title->setAccessibleName(QStringLiteral("Quibb"));
    bar->addWidget(cancel_);
    bar->addStretch();
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(send_);
    layout->addLayout(bar);

    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);

    // The page: a column at most 560 wide, centred, over the watercolour, which takes no clicks itself.
    auto* face = new QWidget(pages_);
    auto* faceLayout = new QGridLayout(face);
    faceLayout->setContentsMargins(0, 0, 0, 0);
    // The canvas and the scroll area share one grid cell and so overlap. The scroll area is
    // created later, which puts it on top, where it takes the clicks.
    faceLayout->addWidget(new WatercolorCanvas(false, face), 0, 0);
    auto* scroll = new QScrollArea(face);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    // The scroll area fills what it holds; the watercolour shows through instead.
    page->setAutoFillBackground(false);
    faceLayout->addWidget(scroll, 0, 0);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 20, 24, 24);
    auto* columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(columnWidth);
    // The side stretches have factor 0 against the column's 100, so the column grows first and the
    // sides share what is left once it reaches its maximum. A page 800 wide has 752 inside its
    // margins: 560 for the column and 96 on each side. A page 400 wide gives the column all 352.
    centring->addStretch();
    centring->addWidget(columnWidget, 100);
    centring->addStretch();
    auto* column = flatColumn(columnWidget, 16);

    destination_ = new ShareDestinationButton(columnWidget);
    column->addWidget(destination_);

    card_ = new Card(24, Palette::surface(), true, columnWidget);
    auto* cardLayout = paddedColumn(card_, {18, 18, 18, 18}, 20);
    previewScroll_ = new QScrollArea(card_);
    previewScroll_->setFrameShape(QFrame::NoFrame);
    previewScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setAutoFillBackground(false);
    previewScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    previewScroll_->viewport()->setAutoFillBackground(false);
    previewScroll_->setWidgetResizable(true);
    previewStrip_ = new QWidget(previewScroll_);
    auto* strip = flatRow(previewStrip_, 12);
    // Stays the last item, so the previews sit at the left; rebuildContent() inserts in front of
    // it.
    strip->addStretch();
    previewScroll_->setWidget(previewStrip_);
    // QScrollArea::setWidget() turns the background fill on, so this has to come after it.
    previewStrip_->setAutoFillBackground(false);
    cardLayout->addWidget(previewScroll_);

    textCard_ = new Card(16, Palette::canvas(), false, card_);
    auto* textRow = paddedRow(textCard_, {16, 16, 16, 16}, 12);
    auto* link = new SymbolMark(QStringLiteral("link"), textCard_);
    // rebuildContent() finds the mark by this name and uses the result without a null check, so
    // the two strings must stay equal.
    link->setObjectName(QStringLiteral("share.link"));
    textRow->addWidget(link, 0, Qt::AlignTop);
    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(4);
    textHost_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline, QFont::Medium),
                                    Palette::primaryText(), textCard_);
    textBody_ = new QLabel(textCard_);
    // Shared text is shown literally; with automatic detection, text that looks like markup would
    // be rendered.
    textBody_->setTextFormat(Qt::PlainText);
    textBody_->setWordWrap(true);
    textBody_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textColumn->addWidget(textHost_);
    textColumn->addWidget(textBody_);
    textRow->addLayout(textColumn, 1);
    cardLayout->addWidget(textCard_);

    message_ = new QPlainTextEdit(card_);
    message_->setObjectName(QStringLiteral("share.message"));
    message_->setAccessibleName(QStringLiteral("Message"));
    message_->setPlaceholderText(QStringLiteral("Add a message\u2026"));
    message_->setFrameShape(QFrame::NoFrame);
    message_->setFont(MiniDesignText::font(TextStyle::body));
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    message_->viewport()->setAutoFillBackground(false);
    // Tab moves on to the next control instead of typing a tab into the message.
    message_->setTabChangesFocus(true);
    cardLayout->addWidget(message_);
    column->addWidget(card_);

    warning_ = new MiniDesignLabel(QStringLiteral("Keep the message under 4,000 characters."),
                                   MiniDesignText::font(TextStyle::footnote), Palette::destructive(), columnWidget);
    warning_->setObjectName(QStringLiteral("share.warning"));
    column->addWidget(warning_);
    spinner_ = new ProgressSpinner(24, Palette::secondaryText(), columnWidget);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    error_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::destructive(), columnWidget);
    error_->setObjectName(QStringLiteral("share.error"));
    error_->setWordWrap(true);
    column->addWidget(error_);
    column->addStretch();
    // The order of the two addWidget() calls matters: setShowChats() and showsChats() take index 0
    // for this page and 1 for the picker.
    pages_->addWidget(face);

    picker_ = new ShareChatPicker(model_, pages_);
    pages_->addWidget(picker_);

    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (cancelAction_)
            cancelAction_();
    });
    connect(send_, &QAbstractButton::clicked, this, &QuibbShareView::sendTapped);
    connect(destination_, &QAbstractButton::clicked, this, [this] { setShowChats(true); });
    // The picker emits this both for its Done button and after a chat was chosen.
    connect(picker_, &ShareChatPicker::done, this, [this] { setShowChats(false); });
    connect(picker_, &ShareChatPicker::retry, this, [this] { model_->loadChats(); });
    // Text flows only from the field to the model. sync() never writes it back, so a change of the
    // model cannot move the cursor or start a loop.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        model_->setInstruction(message_->toPlainText());
        fitMessageField();
    });
    connect(model_, &ShareModel::changed, this, &QuibbShareView::sync);
    fitMessageField();
    // The model may already hold content or an error, and no signal would report that, so the
    // first state is applied by hand.
    sync();
}

void QuibbShareView::setShowChats(bool show)
{
    pages_->setCurrentIndex(show ? 1 : 0);
}

bool QuibbShareView::showsChats() const
{
    return pages_->currentIndex() == 1;
}

// The coroutine is a lambda without captures that takes the view as a parameter. Parameters are
// kept in the coroutine's frame, whereas captures would die with the temporary lambda at the first
// suspension.
void QuibbShareView::sendTapped()
{
    QPointer<QuibbShareView> self(this);
    [](QPointer<QuibbShareView> view) -> QCoro::Task<> {
        auto sending = view->model_->send();
        // The view can be destroyed while this waits, so the QPointer is tested again before use.
        // When the turn was not accepted, nothing is called and the sheet stays open.
        const bool sent = co_await std::move(sending);
        // No delay and no confirmation: the sheet goes as soon as the backend took the turn.
        if (sent && view && view->completeAction_)
            view->completeAction_();
    }(self);
}

void QuibbShareView::fitMessageField()
{
    // Three lines at least, six at most; beyond that it scrolls.
    const QFontMetrics metrics(message_->font());
    int lines = 0;
    // Counts lines as wrapped on screen, not paragraphs. A block that has not been laid out yet
    // reports none and counts as one. A paragraph wrapped to three lines plus a short one makes 4;
    // an empty message makes 1, which the clamp raises to 3.
    for (QTextBlock block = message_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 3, 6);
    const int margins = int(message_->document()->documentMargin() * 2) + message_->contentsMargins().top()
                        + message_->contentsMargins().bottom();
    message_->setFixedHeight(lines * metrics.lineSpacing() + margins);
}

// Requires the model to have content, since the optional is read unchecked. It also adds previews
// without removing old ones, so a second run would show each file twice; contentShown_ in sync()
// prevents that.
void QuibbShareView::rebuildContent()
{
    const ShareContent& content = *model_->content();
    auto* strip = static_cast<QHBoxLayout*>(previewStrip_->layout());
    // Inserting at count() - 1 keeps the trailing stretch last and the files in order: the first
    // goes to index 0 with the stretch at 1, the second to index 1 with the stretch at 2.
    for (const ConversationPreparedImage& file : content.files)
        strip->insertWidget(strip->count() - 1, new SharePreview(file, previewStrip_));
    previewScroll_->setVisible(!content.files.empty());
    previewScroll_->setFixedHeight(photoHeight);
    textCard_->setVisible(!content.text.isEmpty());
    // One test decides the whole look of the text card: with a host it shows the mark, the host
    // and the text in a smaller, secondary style; without one, the text alone.
    const auto host = QuibbSharePresentation::linkHost(content.text);
    textCard_->findChild<QWidget*>(QStringLiteral("share.link"))->setVisible(host.has_value());
    textHost_->setVisible(host.has_value());
    textHost_->setText(host.value_or(QString()));
    textBody_->setText(content.text);
    // Set before the maximum height below, which is computed from this font's line spacing. With a
    // spacing of 18 a link gets at most 36 and plain text at most 90; the rest is cut off.
    textBody_->setFont(host ? MiniDesignText::font(TextStyle::footnote) : MiniDesignText::font(TextStyle::subheadline));
    textBody_->setStyleSheet(
        QStringLiteral("color: %1;").arg((host ? Palette::secondaryText() : Palette::primaryText()).current().name()));
    // Two lines for a link, five for text.
    textBody_->setMaximumHeight(QFontMetrics(textBody_->font()).lineSpacing() * (host ? 2 : 5));
}

// Applies the full state on each change instead of tracking what changed, so it must stay cheap
// and safe to repeat.
void QuibbShareView::sync()
{
    const QuibbSharePresentation p = QuibbSharePresentation::of(*model_);
    send_->setText(p.sendTitle);
    send_->setEnabled(p.sendEnabled);
    // The title changes width between states, so the bar is asked to lay out again.
    send_->updateGeometry();
    cancel_->setEnabled(p.cancelEnabled);
    destination_->setText(p.destination);
    destination_->setEnabled(p.editable);
    message_->setReadOnly(!p.editable);
    message_->setEnabled(p.editable);
    const bool hasContent = model_->content().has_value();
    // The flag is set before the build, and the content is built into widgets only on the first
    // sync that sees it.
    if (hasContent && !contentShown_) {
        contentShown_ = true;
        rebuildContent();
    }
    destination_->setVisible(hasContent);
    card_->setVisible(hasContent);
    warning_->setVisible(p.lengthWarning);
    spinner_->setVisible(p.spinner);
    error_->setVisible(model_->error().has_value());
    error_->setText(model_->error().value_or(QString()));
    destination_->update();
}

void QuibbShareView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background().current());
}

// Walks the children in creation order, which is the order of the files. The strip's layout is a
// child too, and the cast skips it.
QStringList QuibbShareView::previews() const
{
    QStringList out;
    for (const QObject* child : previewStrip_->children())
        if (const auto* preview = dynamic_cast<const SharePreview*>(child))
            out << preview->label();
    return out;
}

QStringList QuibbShareView::textPreview() const
{
    // isVisibleTo() asks whether the card would show if the sheet did, so this also works before
    // the sheet is on screen. It is false while the card is hidden for lack of content and while
    // the picker covers the page.
    if (!textCard_->isVisibleTo(this))
        return {};
    QStringList out;
    if (textHost_->isVisibleTo(this))
        out << textHost_->text();
    out << textBody_->text();
    return out;
}

} // namespace tessary
