#pragma once

#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include <QScrollBar>
#include <QStringList>
#include <QWidget>

namespace tessary::test {

// The column a page's content stands in, in the page's coordinates: the widest readable-width content shown
// on it, or the rows of a list as wide as the page whose rows stand in a column.
inline QRect shownColumn(const QWidget* page)
{
    QRect widest;
    const auto consider = [&](const QWidget* holder, const QRect& inHolder) {
        const QRect inPage(holder->mapTo(page, inHolder.topLeft()), inHolder.size());
        if (inPage.width() > widest.width())
            widest = inPage;
    };
    for (const MiniDesignReadableWidth* readable : page->findChildren<MiniDesignReadableWidth*>())
        if (readable->isVisibleTo(page) && readable->content()->isVisibleTo(page))
            consider(readable, readable->content()->geometry());
    for (const PaintedListView* list : page->findChildren<PaintedListView*>())
        if (list->isVisibleTo(page))
            consider(list, list->viewport()->geometry());
    return widest;
}

// What the page shows past the column's sides: every visible widget with nothing visible inside it (a label,
// a button, a field, a list's rows) that is not a scroll bar or the painted background.
inline QStringList outsideColumn(const QWidget* page, const QRect& column)
{
    QStringList outside;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->width() <= 0 || w->height() <= 0 || qobject_cast<const QScrollBar*>(w)
            || qobject_cast<const WatercolorCanvas*>(w) || w->objectName().startsWith(u"qt_scrollarea"))
            continue;
        bool leaf = true;
        for (const QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            leaf = leaf && !(child->isVisibleTo(page) && child->width() > 0 && child->height() > 0);
        const QRect at(w->mapTo(page, QPoint()), w->size());
        if (leaf && (at.left() < column.left() || at.right() > column.right()))
            outside << QStringLiteral("%1 \"%2\" in %3 %4..%5")
                           .arg(QString::fromLatin1(w->metaObject()->className()),
                                w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName(),
                                QString::fromLatin1(w->parentWidget()->metaObject()->className()))
                           .arg(at.left())
                           .arg(at.right());
    }
    return outside;
}

} // namespace tessary::test
