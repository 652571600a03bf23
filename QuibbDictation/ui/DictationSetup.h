#pragma once

#include "QuibbDictation/presentation/RecordingPresentation.h"

#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

// Brings the setup window back to the front after a permission request took the user elsewhere,
// unless the window has begun closing since (then it never comes back) or is gone or hidden.
class SetupFocusRestoration : public QObject {
    Q_OBJECT
public:
    explicit SetupFocusRestoration(QWidget* window);

    // True when it raised the window.
    bool restore();
    bool closed() const { return m_closed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    bool m_closed = false;
};

// The setup window's content: introduction, the two permissions, and the ready step with the
// trigger, a practice field and launch at login. It changes nothing itself but two stored flags
// and the trigger; every other effect goes through the controller's callbacks.
class DictationSetup : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> refresh = [] {};
        std::function<void()> requestMicrophone = [] {};
        std::function<void()> requestAccessibility = [] {};
        std::function<void(bool)> enable = [](bool) {};
        std::function<void(bool)> login = [](bool) {};
        std::function<void()> shortcutChanged = [] {};
        std::function<void()> completed = [] {};
        std::function<void(QPlainTextEdit*)> practice = [](QPlainTextEdit*) {};
    };

    DictationSetup(RecordingPresentation* model, QSettings* defaults, int firstStep, Callbacks callbacks,
                   QWidget* parent = nullptr);

    // Replaces the window's content with a new setup view.
    static DictationSetup* install(QWidget* window, RecordingPresentation* model, QSettings* defaults, int firstStep,
                                   Callbacks callbacks);

    int step() const { return m_step; }
    void setStep(int step);
    // The trigger's title as the ready step names it.
    QString triggerTitle() const;

    // For tests: the visible texts and buttons of the current step.
    QStringList texts() const;
    QPushButton* button(const QString& text) const;
    QComboBox* triggerPicker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void sync();
    static void setShownText(QLabel* label, const QString& value);
    QLabel* text(const QString& value, int pixelSize = 0, bool secondary = false);
    QWidget* permissionRow(const QString& title, const QString& detail, QPushButton*& button, QLabel*& allowed);
    QWidget* footer(const QString& back, const QString& next, QPushButton*& nextButton, std::function<void()> action);

    RecordingPresentation* m_model;
    QSettings* m_defaults;
    Callbacks m_callbacks;
    int m_step = 0;
    QTimer m_poll;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_layout = nullptr;
    // Parts of the current page that follow the model.
    QPushButton* m_next = nullptr;
    QPushButton* m_micButton = nullptr;
    QLabel* m_micAllowed = nullptr;
    QPushButton* m_axButton = nullptr;
    QLabel* m_axAllowed = nullptr;
    QLabel* m_readiness = nullptr;
    QPushButton* m_enableButton = nullptr;
    QCheckBox* m_login = nullptr;
    QLabel* m_message = nullptr;
    QComboBox* m_picker = nullptr;
    QWidget* m_pickerBox = nullptr;
    QLabel* m_demoStatus = nullptr;
    QLabel* m_demoText = nullptr;
    QTimer m_demo;
};

} // namespace tessary
