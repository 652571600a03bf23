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
// saves the page images as PNG files through the file dialog. The dialog opens in the documents
// folder (the home folder without one) on `name` ("Trip AB12.pdf"). `said` gets what came of it, in
// a sentence for the page; `finished` runs once, whatever the outcome.
class NativeTripShareSheet {
public:
    static QFileDialog* run(QWidget* anchor, const NativeTripSharePresentation& presentation, Pasteboard& pasteboard,
                            const QString& name, std::function<void(const QString&)> said,
                            std::function<void()> finished);
    // The folder the dialog opens in.
    static QString startFolder();
    // A file name made of a booking's name: letters, digits, spaces, dots, dashes and underscores, no
    // leading dot; "Itinerary" when nothing is left.
    static QString fileName(const QString& name, const QString& suffix);
    // The image files of a chosen path: "Itinerary.png", or "Itinerary-1.png", "Itinerary-2.png", …
    static QStringList imagePaths(const QString& chosen, size_t count);
};

} // namespace tessary
