#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tessary::ConnectionsWidgets {

inline MiniDesignLabel* label(const QString& text, TextStyle style, const DynamicColour& colour, QWidget* parent,
                              QFont::Weight weight = QFont::Normal)
{
    auto* l = new MiniDesignLabel(text, MiniDesignText::font(style, weight), colour, parent);
    l->setWordWrap(true);
    return l;
}

// A page about to be replaced under the focus hands it to `view` first: keys (Escape) then still go
// through the screens around the view, not to the window's own shortcuts.
inline void keepFocusIn(QWidget* view, QWidget* replaced)
{
    const QWidget* focus = QApplication::focusWidget();
    if (replaced && focus && replaced->isAncestorOf(focus))
        view->setFocus(Qt::OtherFocusReason);
}

// A callable that runs `work` once on the next turn of the event loop, however often it is called
// before then: a model announcing several fields rebuilds its screen once.
inline std::function<void()> oncePerTurn(QWidget* owner, std::function<void()> work)
{
    auto queued = std::make_shared<bool>(false);
    return [owner, queued, work = std::move(work)] {
        if (*queued)
            return;
        *queued = true;
        QTimer::singleShot(0, owner, [queued, work] {
            *queued = false;
            work();
        });
    };
}

} // namespace tessary::ConnectionsWidgets
