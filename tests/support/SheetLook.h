#pragma once

#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace tessary::test {

// A short window with a menu bar, as at 800 × 600, for sheets to open over (`over()` is their parent).
class ShortWindow {
public:
    explicit ShortWindow(QSize size = QSize(640, 500))
    {
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QWidget);
        window.setGeometry(QRect(QPoint(80, 50), size));
        window.show();
        waitUntil([&] { return window.isVisible() && window.menuBar()->height() > 0; });
    }
    QWidget* over() const { return window.centralWidget(); }
    // Where a sheet may stand: the window under its menu bar, less the kit's margin.
    QRect room() const
    {
        const QRect content(window.mapToGlobal(QPoint(0, window.menuBar()->geometry().bottom() + 1)),
                            QSize(window.width(), window.height() - window.menuBar()->height()));
        return content.adjusted(16, 16, -16, -16);
    }

    QMainWindow window;
};

// The visible button of a sheet that reads `text`.
inline QAbstractButton* sheetButton(const QDialog& sheet, const QString& text)
{
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&sheet) && button->text() == text)
            return button;
    return nullptr;
}

// Whether the whole of a widget of the sheet shows without scrolling.
inline bool inView(const QWidget& sheet, const QWidget& widget)
{
    const QRect whole(widget.mapTo(&sheet, QPoint(0, 0)), widget.size());
    QRect shown = whole;
    for (const QWidget* w = widget.parentWidget(); w && w != &sheet; w = w->parentWidget())
        shown &= QRect(w->mapTo(&sheet, QPoint(0, 0)), w->size());
    return shown == whole && sheet.rect().contains(whole);
}

// Whether the window is dimmed behind a sheet, all of it but the menu bar, whose menus stay open to the user.
inline bool dimmed(const ShortWindow& window)
{
    const auto* scrim = window.window.findChild<QWidget*>(QStringLiteral("alert-scrim"));
    const QRect content = window.window.rect().adjusted(0, window.window.menuBar()->geometry().bottom() + 1, 0, 0);
    return scrim && scrim->isVisible() && scrim->geometry() == content;
}

// The one presentation every sheet has, once shown over `window`: inside the window's room, the window
// dimmed behind it, and its way out (the button reading `wayOut`) in view in the bar at its top, at the
// leading edge.
inline void expectOnePresentation(const QDialog& sheet, const ShortWindow& window, const QString& wayOut)
{
    EXPECT_TRUE(window.room().contains(sheet.frameGeometry()))
        << "room " << window.room().y() << "+" << window.room().height() << " × " << window.room().width() << ", sheet "
        << sheet.frameGeometry().y() << "+" << sheet.frameGeometry().height() << " × " << sheet.frameGeometry().width();
    EXPECT_TRUE(dimmed(window)) << "the window behind is dimmed";
    const QAbstractButton* out = sheetButton(sheet, wayOut);
    ASSERT_TRUE(out) << "no " << wayOut.toStdString();
    const QRect at(out->mapTo(&sheet, QPoint()), out->size());
    EXPECT_LT(at.left(), sheet.width() / 4) << "the way out is at the leading edge, at " << at.left();
    EXPECT_LT(at.top(), 60) << "in the bar at the top, at " << at.top();
    EXPECT_TRUE(inView(sheet, *out));
}

} // namespace tessary::test
