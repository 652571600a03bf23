#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace tessary::test {

// The texts of every label a screen shows now.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

} // namespace tessary::test
