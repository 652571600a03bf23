#include "Tessary/features/worktools/ui/WorkToolReader.h"

#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary::WorkToolReader {

QWidget* page(QWidget* parent, QVBoxLayout** column)
{
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, parent);
    *column = page->column();
    return page;
}

QVBoxLayout* section(QVBoxLayout* column, const QString& title)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    if (!title.isEmpty()) {
        auto* heading = new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                            Palette::secondaryLabel(), box);
        layout->addWidget(heading);
    }
    column->addWidget(box);
    return layout;
}

void fact(QVBoxLayout* section, const QString& title, const QString& value)
{
    section->addWidget(new MiniDesignFact(title, value));
}

void footnote(QVBoxLayout* section, const QString& text)
{
    section->addWidget(new MiniDesignLabel(text, MiniDesignText::font(TextStyle::footnote), Palette::secondaryLabel()));
}

QWidget* text(QVBoxLayout* section, const QString& text, bool secondary, bool large, bool selectable)
{
    auto* label = new MiniDesignLabel(text, large ? MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold)
                                                  : MiniDesignText::font(secondary ? TextStyle::subheadline : TextStyle::body),
                                      secondary ? Palette::secondaryLabel() : Palette::label());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    section->addWidget(label);
    return label;
}

QWidget* askButton(QVBoxLayout* section, AppState*, std::function<void()> action)
{
    auto* button = new MiniDesignAction(QStringLiteral("Ask Quibb"), QStringLiteral("sparkle"), MiniDesignActionKind::primary,
                                        false, std::nullopt, std::nullopt, std::move(action));
    section->addWidget(button);
    return button;
}

QWidget* markdown(QVBoxLayout* section, const QString& text, const QUrl&, std::function<void(const QUrl&)>)
{
    // Until the shared Markdown reader is in: the source as plain text.
    return WorkToolReader::text(section, text, false, false, true);
}

} // namespace tessary::WorkToolReader
