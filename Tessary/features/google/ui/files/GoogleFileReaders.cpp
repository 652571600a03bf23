/*
 * Shows one Drive file with its preview, its details and the actions on it. The constructor builds
 * every widget once and connects the store's changed signal to render(), which fills them from the
 * store's current state. Actions go to the screen for a full reload, to the store for the preview
 * alone, or out through the context's callbacks and the URL opener. What a reload or retry changes
 * comes back through the same signal.
 */
#include "Tessary/features/google/ui/files/GoogleFileReaders.h"

#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/google/NativeGoogleFilesHandoff.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <QLabel>
#include <QLocale>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace {

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return textLabel(text, TextStyle::subheadline, parent, true, QFont::DemiBold);
}

} // namespace

DriveFileReaderView::DriveFileReaderView(DriveFileReaderScreen* screen, QWidget* parent)
    : GoogleReaderPage(screen, parent), screen_(*screen), context_(screen->context()), model_(screen->store())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer->addWidget(page);
    QVBoxLayout* column = page->column();
    column->addWidget(textLabel(QStringLiteral("Drive file"), TextStyle::title2, page, false, QFont::DemiBold));

    // Everything that needs a loaded file sits in this one container, so render() can hide it in a
    // single step. The skeleton and the failure block are outside it and can appear without a
    // file.
    sections_ = new QWidget(page);
    auto* sections = new QVBoxLayout(sections_);
    sections->setContentsMargins(0, 0, 0, 0);
    name_ = textLabel(QString(), TextStyle::title2, sections_, false, QFont::Bold);
    type_ = textLabel(QString(), TextStyle::body, sections_, true);
    sections->addWidget(name_);
    sections->addWidget(type_);
    auto* ask = new AskQuibbButton(
        screen_.assistantName(), std::nullopt,
        [this] {
            // The button can outlive the file it was shown for, so the file is read at the click
            // and not captured. The callback is tested too, since calling an empty std::function
            // throws.
            if (model_.file() && context_.onAsk)
                context_.onAsk(NativeGoogleFilesHandoff::drive(*model_.file()));
        },
        sections_);
    ask_ = ask;
    // The lambda captures the local pointer, which has the button's full type; ask_ keeps it as a
    // plain MiniDesignAction.
    screen_.followAssistantName(ask_, [ask](const QString& name) { ask->setAssistantName(name); });
    sections->addWidget(ask_);
    openInDrive_ = new MiniDesignAction(
        QStringLiteral("Open in Drive"), QStringLiteral("arrow.up.right"), MiniDesignActionKind::secondary, false,
        std::nullopt, std::nullopt,
        [this] {
            if (!model_.file())
                return;
            // The link is checked again at the click, with the same test that render() uses to
            // show the button. A link that fails it opens nothing.
            if (const auto url = NativeGoogleFilesInput::secureURL(model_.file()->webViewLink))
                URLOpener::open(*url);
        },
        sections_);
    sections->addWidget(openInDrive_);

    sections->addWidget(sectionTitle(QStringLiteral("Preview"), sections_));
    previewText_ = new TextPreviewView(sections_);
    previewText_->setMinimumHeight(240);
    sections->addWidget(previewText_);
    coverage_ = textLabel(QString(), TextStyle::footnote, sections_, true);
    sections->addWidget(coverage_);
    truncated_ = textLabel(QStringLiteral("Preview is truncated. Open the original file for the rest."),
                           TextStyle::footnote, sections_);
    sections->addWidget(truncated_);
    unavailable_ = textLabel(QString(), TextStyle::body, sections_, true);
    sections->addWidget(unavailable_);
    previewFailure_ = new QWidget(sections_);
    {
        auto* stack = new QVBoxLayout(previewFailure_);
        stack->setSpacing(16);
        stack->addWidget(
            new MiniDesignNotice(QStringLiteral("Preview couldn’t load"),
                                 QStringLiteral("File details remain available. Try loading the preview again."),
                                 QStringLiteral("doc.badge.ellipsis"), previewFailure_));
        // This retries the preview through the store and leaves the file details in place, whereas
        // the failure block further down has the screen read the file again.
        stack->addWidget(new MiniDesignAction(
            QStringLiteral("Retry preview"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { model_.retryPreview(); }, previewFailure_));
    }
    sections->addWidget(previewFailure_);
    loadingPreview_ = textLabel(QStringLiteral("Loading preview"), TextStyle::footnote, sections_, true);
    sections->addWidget(loadingPreview_);

    sections->addWidget(sectionTitle(QStringLiteral("File details"), sections_));
    size_ = textLabel(QString(), TextStyle::body, sections_);
    access_ = textLabel(QString(), TextStyle::body, sections_);
    sections->addWidget(size_);
    sections->addWidget(access_);
    column->addWidget(sections_);

    skeleton_ = new NativeGoogleFilesSkeleton(page);
    column->addWidget(skeleton_);
    failure_ = new NativeGoogleFilesFailure([this] { screen_.readAgain(); },
                                            [this] {
                                                if (context_.onManage)
                                                    context_.onManage();
                                            },
                                            page);
    column->addWidget(failure_);
    column->addStretch(1);

    connect(&model_, &ChangeNotifier::changed, this, &DriveFileReaderView::render);
    // Draws the state the store already holds, since the signal covers later changes only.
    render();
}

void DriveFileReaderView::refresh()
{
    screen_.readAgain();
}

void DriveFileReaderView::render()
{
    const auto& file = model_.file();
    sections_->setVisible(file.has_value());
    // The skeleton stands in for a first load. During a reload the file is still there, so its
    // content stays on screen instead.
    skeleton_->setVisible(!file && model_.loading());
    // An error does not depend on the file being absent: after a failed reload the old content and
    // the failure block can be visible together.
    failure_->setVisible(model_.error().has_value());
    failure_->setMessage(model_.error().value_or(QString()));
    // The widgets below keep their former text in this case, which does not show because their
    // container is hidden.
    if (!file)
        return;
    name_->setText(file->name);
    type_->setText(file->typeLabel());
    openInDrive_->setVisible(NativeGoogleFilesInput::secureURL(file->webViewLink).has_value());

    const auto& preview = model_.preview();
    previewText_->setVisible(preview.has_value());
    // Laid out in slices off the user's way; the same text is not laid out twice.
    const QString text = model_.previewText();
    // The store signals for many reasons, and this comparison hands the text over only when it
    // differs. shownPreview_ starts empty, so an empty preview causes no call at first.
    if (text != shownPreview_) {
        shownPreview_ = text;
        previewText_->setPreviewText(text);
    }
    coverage_->setVisible(preview && preview->coverage);
    coverage_->setText(preview ? preview->coverage.value_or(QString()) : QString());
    truncated_->setVisible(model_.previewTruncated());
    unavailable_->setText(model_.previewUnavailable());
    // Visibility is read back from the label just set, so an empty reason leaves no gap in the
    // column.
    unavailable_->setVisible(!unavailable_->text().isEmpty());
    previewFailure_->setVisible(model_.previewError());
    // Follows the store's general loading flag, so it also appears while the file itself is being
    // read again.
    loadingPreview_->setVisible(model_.loading());

    // A file without a known size has its row hidden rather than shown as zero.
    const auto bytes = DriveFileReaderStore::size(*file);
    size_->setVisible(bytes.has_value());
    // SI units count in thousands with one decimal: 1500000 bytes reads as 1.5 MB in an English
    // locale, and values below 1000 are given in bytes.
    if (bytes)
        size_->setText(QStringLiteral("Size: ") + QLocale().formattedDataSize(*bytes, 1, QLocale::DataSizeSIFormat));
    access_->setText(QStringLiteral("Access: ") + DriveFileReaderStore::access(*file));
}

} // namespace tessary
