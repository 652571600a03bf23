#pragma once

#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "Tessary/ui/style/Theme.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class MiniDesignLabel;
class MiniDesignNotice;
class NativeNotesConnectionNotice;
class ProgressSpinner;

// Shows the provider's connection page as a sheet of the page's stack, unless `flag` says one is up;
// true when it rose. `dismissed` settles state only: the page below reads what it needs as it shows
// again.
bool presentConnectionSheet(QWidget* page, NativeMiniAppPresentation<bool>& flag, const QString& provider,
                            std::function<void()> dismissed);

// The title-3 serif semibold font of the empty states and notices.
QFont notesTitle3Font();
// A plain, wrapping label in the kit's type.
MiniDesignLabel* notesLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent);

// A capsule button of a filter or a view picker: selected, it is tinted and may carry a checkmark.
class NotesChip : public QAbstractButton {
    Q_OBJECT
public:
    NotesChip(const QString& title, DynamicColour tint, bool markWhenSelected, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColour tint_;
    bool mark_;
    bool selected_ = false;
};

// A spinner beside a line of text ("Refreshing meeting notes…").
class NotesProgressRow : public QWidget {
    Q_OBJECT
public:
    NotesProgressRow(const QString& text, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    ProgressSpinner* spinner_;
    QLabel* label_;
};

// The failure block: a notice with the failure text above its retry action.
class NotesFailureBlock : public QWidget {
    Q_OBJECT
public:
    NotesFailureBlock(const QString& title, const QString& retry, std::function<void()> action,
                      QWidget* parent = nullptr);

    // Shown with `message`, or hidden without one.
    void show(const std::optional<QString>& message, bool retryEnabled = true);
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignAction* retry() const { return retry_; }

private:
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
};

// Where a provider's connection notice stands in: built anew only when the name or status changes.
class NotesNoticeHolder : public QWidget {
    Q_OBJECT
public:
    NotesNoticeHolder(QString name, std::function<void()> manage, QWidget* parent = nullptr);

    // Shows the notice for `status`, or nothing without one.
    void show(const std::optional<QString>& status);
    NativeNotesConnectionNotice* notice() const { return notice_; }

private:
    QString name_;
    std::function<void()> manage_;
    QVBoxLayout* layout_;
    NativeNotesConnectionNotice* notice_ = nullptr;
    std::optional<QString> status_;
};

} // namespace tessary
