#pragma once

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "TessaryCore/dictation/DictationStyle.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <QDateTime>
#include <QLocale>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;

namespace tessary {

class DesktopGlobalDictation;
class MiniAppDetailPage;
class MiniDesignLabel;
class QuilletModel;

// The entry screen of dictation: the block about dictating in other apps, then the rows that
// open recent dictations, writing style, vocabulary and privacy & help.
class QuilletSettingsView : public QWidget {
    Q_OBJECT
public:
    QuilletSettingsView(QuilletModel* model, DesktopGlobalDictation* dictation, QWidget* parent = nullptr);

    // A row by its identifier: "quillet.recents", "quillet.styles", "quillet.vocabulary", "quillet.help".
    QAbstractButton* row(const QString& identifier) const;
    QString writingStyleSubtitle() const;

private:
    QPointer<QuilletModel> model_;
    MiniDesignLabel* styleSubtitle_ = nullptr;
};

// The dictations kept on this device, newest first: copy one again, delete one or all.
class QuilletRecentsView : public QWidget {
    Q_OBJECT
public:
    explicit QuilletRecentsView(QuilletModel* model, QWidget* parent = nullptr);

    QAbstractButton* copyButton(const QUuid& id) const;
    QAbstractButton* deleteButton(const QUuid& id) const;
    QAbstractButton* clearAllButton() const;
    // The confirmation while it shows.
    KitAlert* confirmation() const { return confirmation_; }
    const std::optional<QUuid>& copied() const { return copied_; }

    static QString dateText(const QDateTime& date, const QLocale& locale = QLocale());

private:
    void rebuild();
    void confirm(const QString& title, const QString& action, std::function<void()> run);

    QPointer<QuilletModel> model_;
    MiniAppDetailPage* page_;
    std::optional<QUuid> copied_;
    QPointer<KitAlert> confirmation_;
};

class QuilletCustomStyleEditor;

// The default writing style: the presets, then the custom styles; adds and edits custom styles
// and opens the style preview.
class QuilletWritingStyleView : public QWidget {
    Q_OBJECT
public:
    explicit QuilletWritingStyleView(QuilletModel* model, QWidget* parent = nullptr);

    QAbstractButton* styleButton(const QString& id) const;
    QAbstractButton* editButton(const QString& id) const;
    QAbstractButton* addButton() const;
    QAbstractButton* tryStylesRow() const;
    QuilletCustomStyleEditor* editor() const { return editor_; }

private:
    void rebuild();
    void openEditor(const DictationStyle& style);

    QPointer<QuilletModel> model_;
    MiniAppDetailPage* page_;
    QPointer<QuilletCustomStyleEditor> editor_;
};

// The rules of the custom style editor.
struct QuilletStyleDraft {
    QString name;
    QString instructions;
    bool canSave() const;
    DictationStyle style(const QString& id) const;
};

// The sheet that adds, edits or deletes one custom style.
class QuilletCustomStyleEditor : public KitSheet {
    Q_OBJECT
public:
    QuilletCustomStyleEditor(DictationStyle style, QuilletModel* model, QWidget* parent = nullptr);

    bool isExisting() const;
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* instructionsField() const { return instructions_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* deleteButton() const { return delete_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    const std::optional<QString>& failure() const { return failure_; }
    KitAlert* deleteConfirmation() const { return confirmation_; }

    void save();
    void remove();

private:
    void rebuild();
    QuilletStyleDraft draft() const;

    DictationStyle style_;
    QPointer<QuilletModel> model_;
    QLineEdit* name_;
    QPlainTextEdit* instructions_;
    QWidget* notice_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    std::optional<QString> failure_;
    QPointer<KitAlert> confirmation_;
};

// What dictation does with voice and text, and "Turn Off Dictation" while consent is given.
class QuilletPrivacyView : public QWidget {
    Q_OBJECT
public:
    QuilletPrivacyView(QuilletModel* model, DesktopGlobalDictation* dictation, QWidget* parent = nullptr);

    // "Turn Off Dictation"; none without consent.
    QAbstractButton* turnOffButton() const;

private:
    void rebuild();

    QPointer<QuilletModel> model_;
    QPointer<DesktopGlobalDictation> dictation_;
    MiniAppDetailPage* page_;
};

} // namespace tessary

namespace tessary {

enum class SettingsDestination;

// The dictation pages of the settings: the entry screen and the pages its rows open; nullptr
// for any other destination.
QWidget* quilletSettingsPage(SettingsDestination destination, QuilletModel* model, DesktopGlobalDictation* dictation,
                             QWidget* parent);

} // namespace tessary
