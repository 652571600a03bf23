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
    bool closed() const { return closed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool closed_ = false;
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

    int step() const { return step_; }
    void setStep(int step);
    // The trigger's title as the ready step names it.
    QString triggerTitle() const;

    // For tests: the visible texts and buttons of the current step.
    QStringList texts() const;
    QPushButton* button(const QString& text) const;
    QComboBox* triggerPicker() const { return picker_; }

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

    RecordingPresentation* model_;
    QSettings* defaults_;
    Callbacks callbacks_;
    int step_ = 0;
    QTimer poll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    // Parts of the current page that follow the model.
    QPushButton* next_ = nullptr;
    QPushButton* micButton_ = nullptr;
    QLabel* micAllowed_ = nullptr;
    QPushButton* axButton_ = nullptr;
    QLabel* axAllowed_ = nullptr;
    QLabel* readiness_ = nullptr;
    QPushButton* enableButton_ = nullptr;
    QCheckBox* login_ = nullptr;
    QLabel* message_ = nullptr;
    QComboBox* picker_ = nullptr;
    QWidget* pickerBox_ = nullptr;
    QLabel* demoStatus_ = nullptr;
    QLabel* demoText_ = nullptr;
    QTimer demo_;
};

} // namespace tessary
