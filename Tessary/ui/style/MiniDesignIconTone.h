#pragma once

namespace tessary {

// Tone of a kit icon; components hold it as std::optional, empty meaning no tone.
enum class MiniDesignIconTone { sage, blue, ochre, lavender, slate };

} // namespace tessary
