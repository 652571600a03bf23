#pragma once

#include <QIcon>
#include <QPixmap>

namespace tessary::QuilletLogo {

// The helper's logo: the "QuibbMark" image when the program ships one, else a drawn waveform.
QPixmap artwork(int size);
// The status item's image.
QIcon menuBarImage();

} // namespace tessary::QuilletLogo
