/*
 * Lays out one checkable button per title in a row over a painted track and keeps at most one of
 * them checked. A click goes through setSelected(), which sets the checked state of every segment,
 * and then emits chosen() if the choice is a new one. A call to setSelected() from code emits
 * nothing.
 */
#include "Tessary/ui/kit/KitSegmentedControl.h"

#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tessary {

namespace {

constexpr int kHeight = 36;
constexpr int kInset = 3;

class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        KitFocusRing::follow(this);
    }
    QSize sizeHint() const override
    {
        // The height is what the track leaves inside its inset: 36 - 2 × 3 = 30.
        return QSize(fontMetrics().horizontalAdvance(text()) + 32, kHeight - 2 * kInset);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, so the 1-wide outline falls on whole pixels and isn't cut off at the
        // widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(QPen(Palette::separator().current(), 1));
            p.setBrush(Palette::surface().current());
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        p.setPen(isChecked() ? Palette::primaryText().current() : Palette::secondaryText().current());
        p.drawText(rect(), Qt::AlignCenter, text());
        KitFocusRing::paintIfShown(p, this, rect(), height() / 2.0);
    }
};

} // namespace

KitSegmentedControl::KitSegmentedControl(const QStringList& titles, int selected, QWidget* parent) : QWidget(parent)
{
    auto* row = paddedRow(this, {kInset, kInset, kInset, kInset}, 2);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new Segment(titles[i], this);
        connect(segment, &QAbstractButton::clicked, this, [this, i] {
            // Compared before setSelected() overwrites selected_. That call is needed for an
            // unchanged choice too: the click has just unchecked the segment, and it checks it
            // again.
            const bool changed = i != selected_;
            setSelected(i);
            if (changed)
                emit chosen(i);
        });
        row->addWidget(segment, 1);
        segments_.push_back(segment);
    }
    setFixedHeight(kHeight);
    setSelected(selected);
}

void KitSegmentedControl::setSelected(int index)
{
    // The index isn't limited to the range: one outside it is kept as it is and leaves no segment
    // checked.
    selected_ = index;
    for (size_t i = 0; i < segments_.size(); ++i)
        segments_[i]->setChecked(int(i) == index);
    update();
}

QAbstractButton* KitSegmentedControl::segment(int index) const
{
    // The sign is tested first, as a negative index turned into size_t would be a huge number.
    return index >= 0 && size_t(index) < segments_.size() ? segments_[size_t(index)] : nullptr;
}

void KitSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::softFill().current());
    const QRectF track = QRectF(rect());
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
}

} // namespace tessary
