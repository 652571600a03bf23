/*
 * Small widgets that wrap the kit's section, fact, footer and action for reader pages, with the
 * assistant button working out its label from an optional title and a name that can change.
 */
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"

#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QVBoxLayout>

namespace tessary {

MiniAppSection::MiniAppSection(const std::optional<QString>& title, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    // Untitled content goes straight into the column and titled_ stays null.
    auto* layout = flatColumn(this, 16);
    if (title) {
        titled_ = new MiniDesignSection(*title, content, this);
        layout->addWidget(titled_);
    } else {
        layout->addWidget(content);
    }
}

MiniAppFact::MiniAppFact(const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent), fact_(new MiniDesignFact(title, value, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(fact_);
}

MiniAppFootnote::MiniAppFootnote(const QString& text, QWidget* parent) : MiniDesignFooter(text, false, parent) { }

// The base class is built before title_, so label() reads the title before it is moved away.
AskQuibbButton::AskQuibbButton(const QString& assistantName, std::optional<QString> title, std::function<void()> action,
                               QWidget* parent)
    : MiniDesignAction(label(title, assistantName), QStringLiteral("sparkle"), MiniDesignActionKind::primary, false,
                       std::nullopt, std::nullopt, std::move(action), parent),
      title_(std::move(title))
{
    setObjectName(QStringLiteral("ask-quibb"));
    setAssistantName(assistantName);
}

QString AskQuibbButton::label(const std::optional<QString>& title, const QString& assistantName)
{
    return title ? *title : QStringLiteral("Ask ") + assistantName;
}

void AskQuibbButton::setAssistantName(const QString& name)
{
    // A fixed title wins, so a new name then changes nothing. Without one, "Quibb" gives "Ask
    // Quibb", used for both the visible and the accessible text.
    const QString text = label(title_, name);
    setTitle(text);
    setAccessibleName(text);
}

} // namespace tessary
