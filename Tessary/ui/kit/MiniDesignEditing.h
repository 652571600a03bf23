#pragma once

class QWidget;

namespace tessary {

// The editing flag: true for everything inside an editor page, false elsewhere.
bool miniDesignEditing(const QWidget* widget);
void setMiniDesignEditing(QWidget* widget, bool editing);

} // namespace tessary
