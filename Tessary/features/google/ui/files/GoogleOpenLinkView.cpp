/*
 * Builds a small form for one kind of Google file and turns the typed text into a file ID.
 * Pressing the open button parses the text for that kind: a parsed ID goes to the callback the
 * form was given, and anything else reveals an error label that was built hidden. The form does
 * not close itself after a successful parse.
 */
#include "Tessary/features/google/ui/files/GoogleOpenLinkView.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

GoogleOpenLinkView::GoogleOpenLinkView(NativeGoogleFileKind kind, std::function<void(const QString&)> onOpen,
                                       std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), kind_(kind), onOpen_(std::move(onOpen))
{
    const QString title = NativeGoogleFileKinds::title(kind);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Open by link"), this);
    heading->setFont(MiniDesignText::font(TextStyle::title2, QFont::DemiBold));
    bar->addWidget(heading, 1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // dismiss may be empty, in which case Cancel does nothing; the lambda holds it because no
    // member does.
    connect(cancel_, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss)
            dismiss();
    });
    bar->addWidget(cancel_);
    layout->addLayout(bar);

    auto* label = new QLabel(title + QStringLiteral(" link or ID"), this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    field_ = new QLineEdit(this);
    field_->setAccessibleName(label->text());
    // These hints steer on-screen keyboards and do not check the text, so open() still has to
    // parse it.
    field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhUrlCharactersOnly);
    label->setBuddy(field_);
    layout->addWidget(field_);
    error_ = new QLabel(QStringLiteral("Enter a valid ") + title + QStringLiteral(" link or file ID."), this);
    error_->setTextFormat(Qt::PlainText);
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x3B, 0x30));
    error_->setPalette(red);
    error_->setVisible(false);
    layout->addWidget(error_);
    open_ = new QPushButton(QStringLiteral("Open file"), this);
    connect(open_, &QPushButton::clicked, this, &GoogleOpenLinkView::open);
    layout->addWidget(open_, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

// onOpen_ gets the parsed ID rather than the raw text. It is called without a check, so the
// constructor must be given a callable one.
void GoogleOpenLinkView::open()
{
    if (const auto id = NativeGoogleFilesInput::id(field_->text(), kind_)) {
        onOpen_(*id);
        return;
    }
    // Stays until the sheet closes: editing the text does not clear it.
    error_->setVisible(true);
}

} // namespace tessary
