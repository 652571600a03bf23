#pragma once

#include "Tessary/ui/kit/KitBinding.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"

#include "TessaryCore/contacts/NativeContactBirthday.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;

namespace tessary {

class KitTextButton;
class KitSymbolButton;

// What the date editor starts on and gives back, apart from how it draws.
struct NativeDateEditorRules {
    // The birthday's day in its year (2000 without one), else the starting date, else 1 January 2000.
    static QDate startDate(const std::optional<NativeContactBirthday>& birthday, const std::optional<QDate>& starting);
    static bool includeYear(bool yearRequired, const std::optional<NativeContactBirthday>& birthday);
    static QString footer(const QString& title, bool yearRequired);
    static NativeContactBirthday result(QDate date, bool includeYear);
    // The sheet's height: 240 points with the year required, 300 with the switch.
    static int sheetHeight(bool yearRequired);
};

// A sheet with one day picker, an optional "Include year" switch, Cancel and Done; Done hands the day
// back once and closes.
class NativeDateEditor : public KitSheet {
    Q_OBJECT
public:
    NativeDateEditor(QString title, std::optional<NativeContactBirthday> birthday, bool yearRequired,
                     std::optional<QDate> startingDate, std::function<void(const NativeContactBirthday&)> onSaved,
                     QWidget* parent = nullptr);

    QDate date() const;
    void setDate(QDate date);
    bool includeYear() const { return includeYear_; }
    void setIncludeYear(bool on);
    // Done: the day (with its year when included) to `onSaved`, then closes.
    void save();

private:
    QString title_;
    bool yearRequired_;
    bool includeYear_;
    std::function<void(const NativeContactBirthday&)> onSaved_;
    QDateEdit* picker_ = nullptr;
    QCheckBox* yearSwitch_ = nullptr;
};

// A one-line field over a "yyyy-MM-dd" text: the day in the locale's words, a button that opens the
// date editor and one that empties the text. The text is the owner's; the field only reads and writes it.
class NativeDetailDateField : public QWidget {
    Q_OBJECT
public:
    explicit NativeDetailDateField(KitBinding<QString> value, QWidget* parent = nullptr);

    // "Choose date", or the day as the locale writes it (the text itself when it is no day).
    static QString title(const QString& value);
    // "Choose date", or "Change date, " and the stored text.
    static QString accessibleLabel(const QString& value);

    // Reads the bound text again (after the owner changed it).
    void refresh();
    bool picking() const { return picking_.value(); }
    // Opens the editor; refused while the mini app that holds the field is hidden.
    void choose();
    void remove();
    NativeDateEditor* editor() const { return editor_; }

private:
    KitBinding<QString> value_;
    NativeMiniAppPresentation<bool> picking_;
    KitTextButton* choose_;
    KitSymbolButton* remove_;
    QPointer<NativeDateEditor> editor_;
};

} // namespace tessary
