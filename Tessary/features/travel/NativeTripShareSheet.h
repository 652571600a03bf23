#pragma once

#include "Tessary/features/travel/NativeTripShare.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QFileDialog;

namespace tessary {

class Pasteboard;

// Hands a prepared itinerary on. The desktop has no system share sheet: "Save as PDF" saves a copy
// of the PDF through the file dialog, and "Share itinerary" puts the text on the clipboard and
// saves the page images as PNG files through the file dialog. `finished` runs once, whatever the
// outcome.
class NativeTripShareSheet {
public:
    static QFileDialog* run(QWidget* anchor, const NativeTripSharePresentation& presentation, Pasteboard& pasteboard,
                            std::function<void()> finished);
    // The image files of a chosen path: "Itinerary.png", or "Itinerary-1.png", "Itinerary-2.png", …
    static QStringList imagePaths(const QString& chosen, size_t count);
};

} // namespace tessary
