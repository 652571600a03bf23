#pragma once

#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class MiniDesignFact;
class MiniDesignSection;

// The blocks every reader page is made of. The page itself is MiniAppDetailPage (a scrolling column
// at the readable width of its kind over the watercolour background).

// A group of a page's content: the kit's titled section, or with no title a plain column 16 points apart.
class MiniAppSection : public QWidget {
    Q_OBJECT
public:
    MiniAppSection(const std::optional<QString>& title, QWidget* content, QWidget* parent = nullptr);

    // The titled section, or nullptr when untitled.
    MiniDesignSection* titled() const { return titled_; }
    QWidget* content() const { return content_; }

private:
    MiniDesignSection* titled_ = nullptr;
    QWidget* content_;
};

// One label-and-value row of a reader, 4 points above and below.
class MiniAppFact : public QWidget {
    Q_OBJECT
public:
    MiniAppFact(const QString& title, const QString& value, QWidget* parent = nullptr);

    MiniDesignFact* fact() const { return fact_; }

private:
    MiniDesignFact* fact_;
};

// Small print under a reader's content, leading-aligned.
class MiniAppFootnote : public MiniDesignFooter {
    Q_OBJECT
public:
    explicit MiniAppFootnote(const QString& text, QWidget* parent = nullptr);
};

// The button that asks the assistant about what is on screen. Reads "Ask " and the assistant's
// name unless given a title; the caller hands in the name and each change of it. It hands nothing
// to the chat itself: the screen's action decides what goes.
class AskQuibbButton : public MiniDesignAction {
    Q_OBJECT
public:
    AskQuibbButton(const QString& assistantName, std::optional<QString> title, std::function<void()> action,
                   QWidget* parent = nullptr);

    void setAssistantName(const QString& name);

    // The label for a title and the assistant's name.
    static QString label(const std::optional<QString>& title, const QString& assistantName);

private:
    std::optional<QString> title_;
};

} // namespace tessary
