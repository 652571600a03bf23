#pragma once

#include "TessaryCore/navigation/NavigationEntry.h"

#include <QWidget>

namespace tessary {

// What a mini-app destination shows, as the root of a modal or as a pushed page.
class NativeMiniAppRoot : public QWidget {
    Q_OBJECT
public:
    // `parent` places it under the screen environment its content reads.
    NativeMiniAppRoot(NativeConnectorDestination destination, QWidget* parent);

    const NativeConnectorDestination& destination() const { return destination_; }
    QWidget* content() const { return content_; }

    // The page for a value pushed on a navigation stack.
    static QWidget* page(const NavigationEntry& entry, QWidget* parent);

private:
    NativeConnectorDestination destination_;
    QWidget* content_ = nullptr;
};

} // namespace tessary
