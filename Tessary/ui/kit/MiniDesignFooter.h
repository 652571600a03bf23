#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

namespace tessary {

// Small print under a page's content, leading-aligned or centred.
class MiniDesignFooter : public MiniDesignLabel {
    Q_OBJECT
public:
    MiniDesignFooter(const QString& text, bool centered, QWidget* parent = nullptr);

    bool centered() const { return centered_; }

private:
    bool centered_;
};

} // namespace tessary
