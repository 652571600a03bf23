#pragma once

#include "Tessary/features/email/EmailScreens.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class MiniDesignExitProtection;
class MiniDesignLabel;

// "Username": the assistant's username while it can change, saved as typed; permanent once the
// mailbox is activated. Unsaved edits and a running save are told to the surrounding guard.
class AssistantUsernameSection : public QWidget {
    Q_OBJECT
public:
    // The section owns `screen`.
    AssistantUsernameSection(EmailUsernameScreen* screen, QWidget* parent = nullptr);
    ~AssistantUsernameSection() override;

    AssistantUsernameStore& model() { return model_; }
    QLineEdit* field() const { return field_; }
    MiniDesignAction* saveButton() const { return save_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    EmailUsernameScreen& screen_;
    AssistantUsernameStore& model_;
    QPointer<MiniDesignExitProtection> guard_;
    bool reportedDirty_ = false;
    bool reportedBusy_ = false;
    QWidget* editable_;
    QLineEdit* field_;
    MiniDesignAction* save_;
    QWidget* permanent_;
    MiniDesignLabel* permanentText_;
    MiniDesignLabel* loading_;
    QWidget* failure_;
    QWidget* retry_;
    MiniDesignLabel* errorText_;
};

// The username section followed by "Email & Calendar": the mailbox's address and state, its
// activation or restoring, the copy of its address, the way to its inbox and calendar, and its
// disabling or deletion, each confirmed first.
class AssistantEmailSettingsSections : public QWidget {
    Q_OBJECT
public:
    // The sections own `screen`.
    AssistantEmailSettingsSections(EmailSettingsScreen* screen, QWidget* parent = nullptr);
    ~AssistantEmailSettingsSections() override;

    AssistantEmailSettingsStore& model() { return model_; }
    AssistantUsernameSection* usernameSection() const { return username_; }
    KitAlert* confirmation() const { return confirmation_; }
    void confirm(const QString& action);
    void copyAddress();
    void openInbox();
    void openCalendar();

private:
    void render();
    void remakeUsername();
    void push(QWidget* page, const QString& title);

    EmailSettingsScreen& screen_;
    const EmailServices& services_;
    AssistantEmailSettingsStore& model_;
    // The confirmation's flag, bound to the mini app being on screen; the action it is about beside it.
    NativeMiniAppPresentation<bool> confirming_;
    QVBoxLayout* column_;
    QPointer<AssistantUsernameSection> username_;
    qint64 usernameRevision_ = -1;
    QWidget* section_ = nullptr;
    QPointer<KitAlert> confirmation_;
};

// "Email & Calendar": the sections on a scrolling page of their own.
class AssistantEmailSettingsView : public MiniAppScrollPage {
    Q_OBJECT
public:
    // The view owns `screen`.
    AssistantEmailSettingsView(EmailSettingsScreen* screen, QWidget* parent = nullptr);
    QString title() const override { return QStringLiteral("Email & Calendar"); }
    AssistantEmailSettingsSections* sections() const { return sections_; }

private:
    AssistantEmailSettingsSections* sections_;
};

} // namespace tessary
