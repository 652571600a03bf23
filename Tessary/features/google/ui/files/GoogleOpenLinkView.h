#pragma once

#include "TessaryCore/google/NativeGoogleFileModels.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessary {

// The sheet that opens a Google file from a pasted link or a typed file ID. It sends nothing;
// the library closes it once a file opens.
class GoogleOpenLinkView : public QWidget {
    Q_OBJECT
public:
    GoogleOpenLinkView(NativeGoogleFileKind kind, std::function<void(const QString&)> onOpen,
                       std::function<void()> dismiss, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* error() const { return error_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* cancelButton() const { return cancel_; }
    void open();

private:
    NativeGoogleFileKind kind_;
    std::function<void(const QString&)> onOpen_;
    QLineEdit* field_;
    QLabel* error_;
    QPushButton* open_;
    QPushButton* cancel_;
};

} // namespace tessary
