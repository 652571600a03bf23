#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"

#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignSection.h"

#include <QVBoxLayout>

namespace tessary {

MiniAppSection::MiniAppSection(const std::optional<QString>& title, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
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

MiniAppFootnote::MiniAppFootnote(const QString& text, QWidget* parent) : MiniDesignFooter(text, false, parent) {}

AskQuibbButton::AskQuibbButton(AppState* appState, std::optional<QString> title, std::function<void()> action,
                               QWidget* parent)
    : MiniDesignAction(label(title, appState ? appState->assistantPreferences().name : AssistantPreferences{}.name),
                       QStringLiteral("sparkle"), MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
                       std::move(action), parent)
    , appState_(appState)
    , title_(std::move(title))
{
    setObjectName(QStringLiteral("ask-quibb"));
    refresh();
    if (appState)
        connect(appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::assistantPreferences)
                refresh();
        });
}

QString AskQuibbButton::label(const std::optional<QString>& title, const QString& assistantName)
{
    return title ? *title : QStringLiteral("Ask ") + assistantName;
}

void AskQuibbButton::refresh()
{
    const QString text =
        label(title_, appState_ ? appState_->assistantPreferences().name : AssistantPreferences{}.name);
    setTitle(text);
    setAccessibleName(text);
}

} // namespace tessary
