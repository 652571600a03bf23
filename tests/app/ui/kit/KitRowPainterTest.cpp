// A list's rows paint one after another on one painter: what a row sets, early return or not, never
// reaches the next row, and each row paints with the hints its list asked for.
#include "Tessary/ui/kit/KitRowPainter.h"

#include <QImage>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// A copy by value of the painter settings a row can change, so later calls on the painter leave an
// earlier snapshot as it was. Of the clip it keeps only whether one is set, not its region.
struct PainterState {
    QColor pen;
    QFont font;
    bool clipping = false;
    QPainter::RenderHints hints;
};

PainterState stateOf(const QPainter& painter)
{
    return {painter.pen().color(), painter.font(), painter.hasClipping(), painter.renderHints()};
}

} // namespace

TEST(KitRowPainter, NoRowLeavesItsStateToTheNextAndEachPaintsWithItsListsHints)
{
    QStandardItemModel model(3, 1);
    QImage image(200, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Taken once, ahead of all cases: they share this painter, so state left behind by one case
    // also fails the checks of the next.
    const PainterState before = stateOf(painter);

    struct Case {
        const char* name;
        QPainter::RenderHints hints;
        bool returnsEarly;
    };
    const Case cases[] = {
        {"antialiased, to the end", QPainter::Antialiasing, false},
        {"antialiased, returning early", QPainter::Antialiasing, true},
        {"with no hints, returning early", {}, true},
        {"smooth pictures, to the end", QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty again for each case, so the check after the rows fails if row 0 was never painted.
        std::optional<PainterState> during;
        std::vector<PainterState> atStart;
        auto paint = [&](QPainter* p, const QStyleOptionViewItem&, const QModelIndex& index) {
            // Must come before the setters below, or the row would record its own changes instead
            // of what it was handed.
            atStart.push_back(stateOf(*p));
            if (index.row() == 0)
                during = stateOf(*p);
            p->setPen(Qt::red);
            QFont bold = p->font();
            bold.setBold(true);
            p->setFont(bold);
            p->setClipRect(QRect(0, 0, 10, 10));
            // Switches a hint off rather than on, so restoring has to bring back cleared hints as
            // well as drop added ones.
            p->setRenderHint(QPainter::TextAntialiasing, false);
            if (c.returnsEarly)
                return;
            p->drawRect(QRect(0, 0, 5, 5));
        };
        KitRowPainter rows([](const QStyleOptionViewItem&, const QModelIndex&) { return QSize(200, 100); }, paint,
                           nullptr, c.hints);
        QStyleOptionViewItem option;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Rows stack without overlap: row 2 starts at y = 200 and ends the 300-pixel image.
            option.rect = QRect(0, row * 100, 200, 100);
            rows.paint(&painter, option, model.index(row, 0));
        }

        ASSERT_TRUE(during);
        // The list's hints add to the painter's own; with none asked for, the union is just
        // `before.hints`.
        EXPECT_EQ(during->hints, before.hints | c.hints);
        ASSERT_EQ(atStart.size(), 3u);
        // Entry 0 shows what the first row was given; entries 1 and 2 would show anything the row
        // before them leaked.
        for (const PainterState& start : atStart) {
            EXPECT_EQ(start.pen, before.pen);
            EXPECT_EQ(start.font, before.font);
            EXPECT_EQ(start.clipping, before.clipping);
            EXPECT_EQ(start.hints, before.hints | c.hints);
        }
        // No row follows the last one, so its leftovers can only be seen on the painter itself.
        const PainterState after = stateOf(painter);
        EXPECT_EQ(after.pen, before.pen);
        EXPECT_EQ(after.clipping, before.clipping);
        EXPECT_EQ(after.hints, before.hints) << "the list's painter gets its own hints back";
    }
}
