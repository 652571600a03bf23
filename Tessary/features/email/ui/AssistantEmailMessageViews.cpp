/*
 * Draws the pieces a message is read in: a row that folds its addressing lines in and out, the
 * message text, and a card per attachment. The fold builds its lines once and afterwards just
 * shows or hides them. The card paints whatever preview it holds, with a symbol as the fallback,
 * and fetches nothing itself: its first show emits previewWanted, and setPreview() brings the
 * result later. setBusy() locks the card while its file is opening.
 */
#include "Tessary/features/email/ui/AssistantEmailMessageViews.h"

#include "Tessary/features/email/ui/EmailLayout.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppEmailReader.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QStringList>

namespace tessary {

namespace {

// The "Details" row: its text, a chevron, and the whole row to tap.
class DetailsToggle : public QAbstractButton {
public:
    // A change to the plain `open` field repaints nothing by itself, so whoever sets it must also
    // call update().
    explicit DetailsToggle(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Details"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return QSize(200, 44); }
    bool open = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(MiniDesignText::font(TextStyle::caption));
        p.setPen(Palette::secondaryText().current());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        const double points = MiniDesignText::pointSize(TextStyle::caption);
        const double side = SystemSymbol::side(points);
        // Right-aligned and centred by height: in a row 300 wide and 44 high, a symbol of side 12
        // starts at x 288 and y 16.
        SystemSymbol::paint(p, QRectF(width() - side, (height() - side) / 2, side, side),
                            open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                            Palette::secondaryText().current(), points, true);
    }
};

// A missing list and an empty one both give an empty string; two entries a and b give "a, b".
QString joined(const std::optional<std::vector<QString>>& list)
{
    return list ? QStringList(list->begin(), list->end()).join(QStringLiteral(", ")) : QString();
}

} // namespace

// A message without recipients still gets a bare "To: " line, while a missing or empty CC or BCC
// adds none. A timestamp that yields no date drops the Date line.
QStringList AssistantEmailDetails::detailLines(const AssistantEmailMessage& message, const QLocale& locale)
{
    QStringList lines{QStringLiteral("From: ") + message.from, QStringLiteral("To: ") + joined(message.to)};
    if (message.cc && !message.cc->empty())
        lines << QStringLiteral("CC: ") + joined(message.cc);
    if (message.bcc && !message.bcc->empty())
        lines << QStringLiteral("BCC: ") + joined(message.bcc);
    if (const auto date = AssistantEmailPresentation::date(message.timestamp))
        lines << QStringLiteral("Date: ") + locale.toString(date->toLocalTime(), QLocale::LongFormat);
    return lines;
}

AssistantEmailDetails::AssistantEmailDetails(const AssistantEmailMessage& message, const QLocale& locale,
                                             QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = flatColumn(this, 8);
    auto* toggle = new DetailsToggle(this);
    toggle->setObjectName(QStringLiteral("email-message-details-") + message.message_id);
    toggle->setAccessibleName(QStringLiteral("Details"));
    // The starting state is set by hand and must agree with expanded_ being false: this
    // description, `open` left false, and the lines hidden below.
    toggle->setAccessibleDescription(QStringLiteral("Collapsed"));
    toggle_ = toggle;
    column->addWidget(toggle);
    lines_ = new QWidget(this);
    QVBoxLayout* lineColumn = flatColumn(lines_, 8);
    lineColumn->setContentsMargins(0, 8, 0, 8);
    for (const QString& line : detailLines(message, locale)) {
        auto* label = emailText(line, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), lines_);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lineColumn->addWidget(label);
    }
    lines_->hide();
    column->addWidget(lines_);
    connect(toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
}

void AssistantEmailDetails::setExpanded(bool expanded)
{
    expanded_ = expanded;
    // The cast holds because the constructor stores a DetailsToggle in toggle_, which has the base
    // type since that class is local to this source file.
    static_cast<DetailsToggle*>(toggle_)->open = expanded;
    toggle_->setAccessibleDescription(expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    toggle_->update();
    lines_->setVisible(expanded);
}

QWidget* assistantEmailBody(const AssistantEmailMessage& message, QWidget* parent)
{
    // No format: the reader block shows the text as it is, tags and all.
    auto* body = new MiniAppEmailReader(message.bodyText(), std::nullopt, parent);
    body->setObjectName(QStringLiteral("email-body"));
    return body;
}

// ---- attachment card ----

AssistantEmailAttachmentCard::AssistantEmailAttachmentCard(AssistantEmailAttachment file, std::function<void()> open,
                                                           QWidget* parent)
    : QAbstractButton(parent), file_(std::move(file))
{
    setObjectName(QStringLiteral("attachment-card"));
    setCursor(Qt::PointingHandCursor);
    // Read from file_, as the `file` parameter has already been moved from.
    setAccessibleName(file_.name());
    setAccessibleDescription(file_.metadata());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
}

// The fixed height is the 98 pixel preview band plus a caption of two text lines. With line
// heights of 16 and 15 the caption is 10 + 16 + 5 + 15 + 10 = 56, the card 154. paintEvent() uses
// the same 98, 10 and 5, so they must change together.
QSize AssistantEmailAttachmentCard::sizeHint() const
{
    const int caption = 10 + QFontMetrics(MiniDesignText::font(TextStyle::caption, QFont::DemiBold)).height() + 5
                        + QFontMetrics(MiniDesignText::font(TextStyle::footnote)).height() + 10;
    return QSize(200, 98 + caption);
}

void AssistantEmailAttachmentCard::setBusy(bool busy)
{
    // The reader calls this for every card on each render, so an unchanged state returns before
    // any repaint.
    if (busy == busy_)
        return;
    busy_ = busy;
    setEnabled(!busy);
    setAccessibleDescription(busy ? QStringLiteral("Opening…") : file_.metadata());
    update();
}

void AssistantEmailAttachmentCard::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // std::exchange returns the old value: false on the first show, which emits, and true on later
    // ones. asked_ is never reset, so hiding and showing the card again asks for nothing.
    if (!std::exchange(asked_, true))
        emit previewWanted();
}

// Replaces both parts at once. If both are given the image is drawn, and if neither is, the symbol
// comes back.
void AssistantEmailAttachmentCard::setPreview(std::optional<QImage> image, std::optional<QString> snippet)
{
    image_ = std::move(image);
    snippet_ = std::move(snippet);
    update();
}

void AssistantEmailAttachmentCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the one pixel outline on whole pixels, so its outer half isn't
    // cut off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    p.fillPath(shape, Palette::background().current());
    p.save();
    // Keeps the square preview band inside the rounded corners. The restore() below lifts the
    // clip, which would otherwise cut into the outline.
    p.setClipPath(shape);
    const QRectF preview(card.left(), card.top(), card.width(), 98);
    p.fillRect(preview, Palette::canvas().current());
    if (image_) {
        // Fits the picture with a 6 pixel margin and enlarges small ones too. A 199 by 98 band
        // leaves 187 by 86, so a 400 by 200 picture is drawn at 172 by 86.
        const QSizeF fitted = QSizeF(image_->size()).scaled(preview.size() - QSizeF(12, 12), Qt::KeepAspectRatio);
        const QRectF target(preview.center().x() - fitted.width() / 2, preview.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, *image_);
    } else if (snippet_) {
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPointSizeF(5);
        p.setFont(mono);
        p.setPen(Palette::secondaryText().current());
        p.drawText(preview.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *snippet_);
    } else {
        SystemSymbol::paint(p, preview, QStringLiteral("doc.text"), Palette::secondaryText().current(),
                            MiniDesignText::pointSize(TextStyle::title2));
    }
    p.restore();
    const QFont nameFont = MiniDesignText::font(TextStyle::caption, QFont::DemiBold);
    const QFont metaFont = MiniDesignText::font(TextStyle::footnote);
    const QRectF caption = QRectF(card.left() + 10, preview.bottom() + 10, card.width() - 20, card.height() - 98 - 20);
    p.setFont(nameFont);
    p.setPen(Palette::primaryText().current());
    const QFontMetrics nameMetrics(nameFont);
    // The name has a single line, so line feeds become spaces. Eliding the middle keeps both the
    // start of a long name and its extension.
    p.drawText(QRectF(caption.left(), caption.top(), caption.width(), nameMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(file_.name().replace(u'\n', u' '), Qt::ElideMiddle, int(caption.width())));
    p.setFont(metaFont);
    p.setPen(Palette::secondaryText().current());
    p.drawText(QRectF(caption.left(), caption.top() + nameMetrics.height() + 5, caption.width(),
                      QFontMetrics(metaFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter, busy_ ? QStringLiteral("Opening…") : file_.metadata());
    // Drawn last, so the preview band can't cover the outline.
    p.setPen(QPen(Palette::separator().current(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace tessary
