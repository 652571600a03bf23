#include "Tessary/ui/kit/KitAlert.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/BoxedFieldLook.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {
constexpr int alertWidth = 360;
constexpr int inset = 24;
} // namespace

KitAlert::KitAlert(const QString& title, const QString& message, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    // The window behind dims while the alert asks.
    scrim_ = new KitScrim(this);
    column_ = paddedColumn(this, {inset, inset, inset, inset - 4}, Metrics::groupSpacing);
    column_->setSizeConstraint(QLayout::SetFixedSize);
    title_ = new MiniDesignLabel(title, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                 Palette::primaryText(), this);
    title_->setObjectName(QStringLiteral("alert-title"));
    message_ = new MiniDesignLabel(message, MiniDesignText::font(TextStyle::body), Palette::secondaryText(), this);
    message_->setObjectName(QStringLiteral("alert-message"));
    for (MiniDesignLabel* label : {title_, message_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(alertWidth - 2 * inset);
        // A fixed-size layout asks for the plain size hint: the wrapped height is given here, whole.
        label->setMinimumHeight(std::max(0, label->heightForWidth(alertWidth - 2 * inset)));
        column_->addWidget(label);
    }
    message_->setVisible(!message.isEmpty());
    actions_ = paddedRow(nullptr, {0, 8, 0, 0}, Metrics::itemSpacing);
    column_->addLayout(actions_);
}

QString KitAlert::text() const
{
    return title_->text();
}

QString KitAlert::informativeText() const
{
    return message_->text();
}

QAbstractButton* KitAlert::addButton(const QString& title, Role role)
{
    const MiniDesignActionKind kind = role == Role::cancel        ? MiniDesignActionKind::secondary
                                      : role == Role::destructive ? MiniDesignActionKind::destructive
                                                                  : MiniDesignActionKind::primary;
    auto* button = new MiniDesignAction(title, std::nullopt, kind, false, std::nullopt, std::nullopt, {}, this);
    connect(button, &QAbstractButton::clicked, this, [this, button, role] {
        clicked_ = button;
        emit buttonClicked(button);
        if (role == Role::cancel)
            reject();
        else
            accept();
    });
    buttons_.append(button);
    roles_.append(role);
    if (role == Role::cancel && !cancel_)
        cancel_ = button;
    arrange();
    return button;
}

QList<QAbstractButton*> KitAlert::shownButtons() const
{
    // The alert's own actions keep the order they were added in; cancel stands apart from them, first
    // in a row (where the eye starts) and last in a column (under the actions it declines).
    QList<QAbstractButton*> order;
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (roles_.at(i) != Role::cancel)
            order.append(buttons_.at(i));
    for (qsizetype i = 0; i < buttons_.size(); ++i) {
        if (roles_.at(i) != Role::cancel)
            continue;
        if (actionsStacked())
            order.append(buttons_.at(i));
        else
            order.insert(0, buttons_.at(i));
    }
    return order;
}

void KitAlert::arrange()
{
    if (buttons_.isEmpty())
        return;
    // Side by side while every title fits its share of the row on one line; else one above the other.
    const int share =
        (alertWidth - 2 * inset - actions_->spacing() * (int(buttons_.size()) - 1)) / int(buttons_.size());
    const bool stacked = std::any_of(buttons_.cbegin(), buttons_.cend(),
                                     [share](const QAbstractButton* b) { return b->sizeHint().width() > share; });
    actions_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const QList<QAbstractButton*> order = shownButtons();
    for (QAbstractButton* b : order)
        actions_->removeWidget(b);
    QWidget* previous = field_;
    for (QAbstractButton* b : order) {
        b->setFixedWidth(stacked ? alertWidth - 2 * inset : share);
        actions_->addWidget(b, 1);
        // Tab goes the way the eye does.
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }
}

QWidget* KitAlert::scrim() const
{
    return scrim_->widget();
}

bool KitAlert::actionsStacked() const
{
    return actions_->direction() == QBoxLayout::TopToBottom;
}

QLineEdit* KitAlert::addField(const QString& placeholder)
{
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setFixedHeight(44);
    field->setFont(MiniDesignText::font(TextStyle::body));
    BoxedFieldLook{.fill = Palette::surface(),
                   .outline = Palette::controlOutline(),
                   .radius = Metrics::cardRadius,
                   .horizontalPadding = 12,
                   .text = Palette::primaryText()}
        .applyTo(*field);
    column_->insertWidget(column_->indexOf(message_) + 1, field);
    field_ = field;
    arrange();
    return field;
}

void KitAlert::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // What the alert asks for is typed at once; without a field, a key pressed on reflex as the alert
    // opens takes the side that loses nothing.
    QWidget* first = field_;
    if (!first)
        first = cancel_ ? cancel_ : shownButtons().value(0);
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void KitAlert::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    const qsizetype at = buttons_.indexOf(qobject_cast<QAbstractButton*>(focusWidget()));
    if (at >= 0 && roles_.at(at) != Role::destructive && buttons_.at(at)->isEnabled())
        buttons_.at(at)->click();
}

void KitAlert::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background().current());
}

} // namespace tessary
