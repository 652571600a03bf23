/*
 * Builds detail screens piece by piece: a section is added to a column first, and the layout it
 * returns is then passed to the other functions, which each append one widget to it. Nothing is
 * kept between calls, so the pieces appear in the order of the calls.
 */
#include "Tessary/features/worktools/ui/WorkToolReader.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QUrl>
#include <QVBoxLayout>

namespace tessary::WorkToolReader {

QVBoxLayout* section(QVBoxLayout* column, const QString& title)
{
    auto* content = new QWidget;
    auto* layout = flatColumn(content, 8);
    // An empty title becomes no title at all, rather than a heading with no text.
    column->addWidget(new MiniAppSection(title.isEmpty() ? std::nullopt : std::optional<QString>(title), content));
    return layout;
}

void fact(QVBoxLayout* section, const QString& title, const QString& value)
{
    section->addWidget(new MiniAppFact(title, value));
}

void footnote(QVBoxLayout* section, const QString& text)
{
    section->addWidget(new MiniAppFootnote(text));
}

QWidget* text(QVBoxLayout* section, const QString& text, bool secondary, bool large, bool selectable)
{
    // Large wins over secondary for the font, but the colour follows secondary alone: with both
    // set, the text is large and in the secondary colour.
    auto* label =
        new MiniDesignLabel(text,
                            large ? MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold)
                                  : MiniDesignText::font(secondary ? TextStyle::subheadline : TextStyle::body),
                            secondary ? Palette::secondaryLabel() : Palette::label());
    // Without this the label would guess the format, and text that looks like markup would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    section->addWidget(label);
    return label;
}

QWidget* askButton(QVBoxLayout* section, const MiniAppSession& session, std::function<void()> action)
{
    auto* button = new AskQuibbButton(session.assistantName(), std::nullopt, std::move(action));
    // The button is the connection's context, so the connection ends with the button and the
    // lambda never touches a deleted one. The session is captured by reference, which holds
    // because the lambda runs only on that session's own signal.
    QObject::connect(&session, &MiniAppSession::assistantNameChanged, button,
                     [button, &session] { button->setAssistantName(session.assistantName()); });
    section->addWidget(button);
    return button;
}

QWidget* markdown(QVBoxLayout* section, const QString& text, const QUrl& base, std::function<void(const QUrl&)> open)
{
    auto* reader = new MiniAppMarkdownReader(text, base.isEmpty() ? std::nullopt : std::optional<QUrl>(base));
    reader->setOpenURL(std::move(open));
    section->addWidget(reader);
    return reader;
}

} // namespace tessary::WorkToolReader
