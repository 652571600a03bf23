/*
 * Builds the scrolling page that an account screen fills with sections, and paints the canvas
 * behind them. A screen gets its page from filling() and then adds sections in the order they are
 * to appear; they share one column, and the widget handed back for a section serves to show or
 * hide it. The error section has to be made by addErrorSection() before setError() is called,
 * because setError() uses the section and its label without a null check.
 */
#include "Tessary/features/profile/ui/AccountListPage.h"

#include "Tessary/features/profile/ProfileStyle.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

namespace S = ProfileStyle;

AccountListPage::AccountListPage(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    column_ =
        paddedColumn(content, {S::pageInset, S::sectionSpacing, S::pageInset, S::sectionSpacing}, S::sectionSpacing);
    // This stretch stays the last item for good, and addSection() counts on it. With one section
    // present the count is 2, so the next section goes in at index 1, below the first and above
    // the stretch.
    column_->addStretch(1);
    scroll->setWidget(readableWidth(content, MiniDesignPageLayout::form));
    makeSeeThrough(scroll);
    outer->addWidget(scroll);
}

// `screen` must not have a layout yet, as Qt does not install a second one on the same widget.
AccountListPage* AccountListPage::filling(QWidget* screen)
{
    auto* page = new AccountListPage(screen);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}

QWidget* AccountListPage::addLoadingSection()
{
    auto* spinnerRow = new QWidget;
    auto* spinnerLayout = new QHBoxLayout(spinnerRow);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(new ProgressSpinner(20, Palette::secondaryText(), spinnerRow));
    spinnerLayout->addStretch(1);
    return addSection(QString(), spinnerRow);
}

void AccountListPage::addErrorSection()
{
    error_ = new MiniDesignLabel(QString(), MiniDesignText::systemFont(S::errorPoints, QFont::Normal),
                                 Palette::destructive());
    error_->setWordWrap(true);
    errorSection_ = addSection(QString(), error_);
    errorSection_->hide();
}

void AccountListPage::setError(const std::optional<QString>& text)
{
    // Presence decides, not content: an empty string that is present still shows the section.
    errorSection_->setVisible(text.has_value());
    error_->setText(text.value_or(QString()));
}

QWidget* AccountListPage::addSection(const QString& header, QWidget* rows, const QString& footer)
{
    auto* section = new QWidget;
    auto* layout = flatColumn(section, 6);
    if (!header.isEmpty())
        layout->addWidget(new MiniDesignLabel(header.toUpper(), MiniDesignText::font(TextStyle::footnote),
                                              Palette::secondaryText(), section));
    auto* panel = new KitPanel(Palette::surface(), S::sectionRadius, true, section);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(16, 4, 16, 4);
    // The layout reparents `rows` to the panel, so callers may pass a widget made without a
    // parent, as addLoadingSection() and addErrorSection() do.
    panelLayout->addWidget(rows);
    layout->addWidget(panel);
    if (!footer.isEmpty()) {
        auto* note =
            new MiniDesignLabel(footer, MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), section);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    // Sections stay above the stretch at the end.
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

QWidget* AccountListPage::row(const QString& title, QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setMinimumHeight(S::rowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title takes the room the trailing item leaves: a wrapping label's own hint is far narrower.
    layout->addWidget(new MiniDesignLabel(title, MiniDesignText::font(TextStyle::body), Palette::primaryText(), row),
                      1);
    // Null is allowed and leaves the title alone in the row.
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

void AccountListPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

} // namespace tessary
