#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/NativeGoogleDocument.h"
#include "TessaryCore/google/NativeGoogleFileModels.h"
#include "TessaryCore/google/NativeGooglePresentation.h"
#include "TessaryCore/google/NativeGoogleWorkbook.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// The questions the Google files readers hand to the chat about the open item.
struct NativeGoogleFilesHandoff {
    static QuibbHandoff drive(const NativeGoogleFile& file);
    static QuibbHandoff document(const NativeGoogleDocument& document);
    // The range is the tab and cells quoted as 'Tab'!A1:B2.
    static QuibbHandoff sheet(const NativeGoogleWorkbook& workbook, QStringView tab, QStringView cells);
    // "Slide N" as the scope when the page id names a slide of the presentation.
    static QuibbHandoff slides(const NativeGooglePresentation& presentation, const std::optional<QString>& pageID);
};

} // namespace tessary
