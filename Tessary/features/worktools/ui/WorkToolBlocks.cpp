/*
 * Builds the placeholder, failure and empty blocks that stand under a list, and switches them by
 * visibility alone, so a screen can call show() after each change at little cost. Only a new empty
 * state replaces a widget. The file also holds helpers shared by the work tools' pages: a filter
 * that passes on load outcomes only when they change, two kinds of search field with the row
 * around them, and the font rules for large text and empty states.
 */
#include "Tessary/features/worktools/ui/WorkToolBlocks.h"

#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

WorkToolBlocks::WorkToolBlocks(Texts texts, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), texts_(std::move(texts))
{
    auto* layout = paddedColumn(this, {20, 0, 20, 12}, 16);
    // Reads texts_ and not the parameter, which was moved from in the initialiser list.
    loading_ = new MiniDesignLoading(texts_.loading, 4, this);
    layout->addWidget(loading_);
    // The notice and its retry action share one parent, so a single setVisible() in show()
    // switches both.
    error_ = new QWidget(this);
    auto* errorLayout = flatColumn(error_, 16);
    notice_ = new MiniDesignNotice(texts_.errorTitle, QString(), QStringLiteral("exclamationmark.circle"), error_);
    retry_ = new MiniDesignAction(texts_.retry, std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
                                  std::nullopt, std::move(retry), error_);
    errorLayout->addWidget(notice_);
    errorLayout->addWidget(retry_);
    layout->addWidget(error_);
    empty_ = new MiniDesignEmpty(texts_.emptySymbol, texts_.emptyTitle, texts_.emptyMessage, std::nullopt,
                                 emptyTitleFont(), this);
    layout->addWidget(empty_);
    // Starts with everything hidden, the widget itself included, so it takes no room in a layout
    // before the first real call.
    show(false, std::nullopt, true, false);
}

// For a first load, showForList(true, true, nullopt) arrives here as (true, nullopt, false,
// false): the placeholder alone, with retry off. A failed load with nothing shown arrives as
// (false, error, true, false): the notice with retry on.
void WorkToolBlocks::show(bool loading, const std::optional<QString>& error, bool retryEnabled, bool empty)
{
    loading_->setVisible(loading);
    error_->setVisible(error.has_value());
    if (error)
        notice_->messageView()->setText(*error);
    retry_->setEnabled(retryEnabled);
    empty_->setVisible(empty);
    // Hiding the blocks alone would leave the column's padding behind as an empty strip.
    setVisible(loading || error || empty);
}

void WorkToolBlocks::setEmpty(const QString& symbol, const QString& title, const QString& message)
{
    // Keeping the widget for the same symbol and title keeps pointers from emptyView() valid.
    if (title == texts_.emptyTitle && symbol == texts_.emptySymbol)
        return;
    texts_.emptySymbol = symbol;
    texts_.emptyTitle = title;
    texts_.emptyMessage = message;
    // Asks for visibility relative to this widget. isVisible() would be false while the page
    // itself is hidden, and the new block would then stay hidden for good once the page appears.
    const bool visible = empty_->isVisibleTo(this);
    auto* replacement = new MiniDesignEmpty(symbol, title, message, std::nullopt, emptyTitleFont(), this);
    layout()->replaceWidget(empty_, replacement);
    // Deleted only after the replacement has taken its place in the layout. Pointers taken from
    // emptyView() earlier are invalid from here on.
    delete empty_;
    empty_ = replacement;
    empty_->setVisible(visible);
}

void WorkToolOutcome::report(const QObject* screen, std::optional<MiniAppLoadVisit::Outcome> outcome)
{
    // The same outcome twice in a row is recorded once. An empty report in between resets last_,
    // so the outcome after it is recorded again even if it equals the earlier one.
    if (outcome == last_)
        return;
    last_ = outcome;
    if (outcome)
        if (MiniAppLoadRecorder* recorder = MiniAppLoadRecorder::of(screen))
            recorder->record(*outcome);
}

QLineEdit* submitSearchField(const QString& prompt, QWidget* parent, std::function<void(const QString&)> apply)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(prompt);
    field->setClearButtonEnabled(true);
    QObject::connect(field, &QLineEdit::returnPressed, field,
                     [field, apply] { apply(field->text().trimmed().left(200)); });
    // Covers the clear button and deletion by hand. Return in an empty field applies the empty
    // text once more, so apply must bear repeats.
    QObject::connect(field, &QLineEdit::textChanged, field, [apply](const QString& text) {
        if (text.isEmpty())
            apply(QString());
    });
    return field;
}

QLineEdit* liveSearchField(const QString& prompt, QWidget* parent, std::function<void(const QString&)> apply)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(prompt);
    field->setClearButtonEnabled(true);
    // textChanged also fires for setText() from code, so setting the text of this field runs apply
    // too.
    QObject::connect(field, &QLineEdit::textChanged, field, std::move(apply));
    return field;
}

QWidget* searchRow(QLineEdit* field)
{
    // The row takes over the field's parent, and adding the field to the layout then makes it a
    // child of the row. A field without a parent gives a row that the caller has to own.
    auto* row = new QWidget(field->parentWidget());
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(workToolInset, 8, workToolInset, 4);
    layout->addWidget(field);
    return row;
}

bool accessibilityTextSize(const QWidget* widget)
{
    // The desktop's text scaling shows as the pixel size of the widget's font.
    return QFontInfo(widget->font()).pixelSize() >= 24;
}

QFont emptyTitleFont()
{
    QFont font = MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
    // Title 3: a step below the kit's title font.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.9)));
    return font;
}

} // namespace tessary
