/*
 * Paints round phone keys and runs the page where a number is typed into a line edit or clicked in
 * on those keys. The line edit holds the number, and once the constructor has connected it, each
 * change of its text passes through textChanged(), which keeps the length limit, tells onChange_
 * and calls refresh(). The editing_ flag switches between two modes: the field with its Done
 * button, or the key grid with the hardware keyboard working the keys. Both modes end in call(),
 * which gives onAsk_ a hand-off only when the number yields one.
 */
#include "Tessary/features/calls/ui/NativePhoneKeypad.h"

#include "Tessary/features/calls/CallsStyle.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/calls/NativePhoneRecipient.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The platform's grey fills of a key: at rest and pressed.
const DynamicColour& restFill()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const DynamicColour colour = Theme::dynamicColour(QStringLiteral("#E5E5EA"), QStringLiteral("#2C2C2E"),
                                                             QStringLiteral("#D8D8DC"), QStringLiteral("#363638"));
    return colour;
}

const DynamicColour& pressedFill()
{
    static const DynamicColour colour = Theme::dynamicColour(QStringLiteral("#C7C7CC"), QStringLiteral("#48484A"),
                                                             QStringLiteral("#AEAEB2"), QStringLiteral("#545456"));
    return colour;
}

} // namespace

// ---- a key ----

NativePhoneKey::NativePhoneKey(QString title, QString letters, bool filled, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), letters_(std::move(letters)), filled_(filled)
{
    setCursor(Qt::PointingHandCursor);
    // A click on a key must not take the focus, or the keypad's keyPressEvent() would stop hearing
    // the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts may shrink a key from its hint of 76 down to 56, but no further.
    setMinimumSize(56, 56);
}

double NativePhoneKey::opacity() const
{
    return isEnabled() ? 1.0 : CallsStyle::disabledKeyOpacity;
}

bool NativePhoneKey::hitButton(const QPoint& pos) const
{
    // The circle is the key.
    const QPointF centre = QRectF(rect()).center();
    // The shorter side sets the radius. In a key of 100 by 76 the radius is 38, so a click 45 left
    // of the centre lies inside the widget but misses the key.
    const double radius = std::min(width(), height()) / 2.0;
    return QLineF(centre, pos).length() <= radius;
}

void NativePhoneKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const double side = std::min(width(), height());
    // The same centre and diameter as in hitButton(). Change both together, or the drawn circle
    // and the clickable one drift apart.
    const QRectF circle(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    // An unfilled key, such as delete, shows its circle only while it is held down.
    if (isDown() || filled_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush((isDown() ? pressedFill() : restFill()).current());
        painter.drawEllipse(circle);
    }
    const QColor ink = Palette::primaryText().current();
    // An empty title marks the delete key: it gets the glyph and skips the text below.
    if (title_.isEmpty()) {
        const double glyph = side * 0.36;
        SystemSymbol::paint(painter, QRectF(circle.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                            QStringLiteral("delete.left"), ink, SystemSymbol::points(glyph));
        return;
    }
    QFont titleFont = MiniDesignText::font(TextStyle::largeTitle);
    // The text style's size is capped by the key: at a side of 76 the title is at most 27.36
    // points, at 56 at most 20.16.
    titleFont.setPointSizeF(std::min(titleFont.pointSizeF(), side * 0.36));
    painter.setFont(titleFont);
    painter.setPen(ink);
    // The title takes the band from 12% to 64% of the side and the letters the band from there to
    // 86%. At 76 that is 9.12 to 48.64, then to 65.36. Neither band depends on the letters, so the
    // titles line up on keys without any.
    const QRectF titleBox(circle.left(), circle.top() + side * 0.12, side, side * 0.52);
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignBottom, title_);
    QFont lettersFont = MiniDesignText::font(TextStyle::caption, QFont::DemiBold);
    lettersFont.setPointSizeF(std::min(lettersFont.pointSizeF(), side * 0.13));
    lettersFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(lettersFont);
    painter.drawText(QRectF(circle.left(), titleBox.bottom(), side, side * 0.22), Qt::AlignHCenter | Qt::AlignTop,
                     letters_.isEmpty() ? QStringLiteral(" ") : letters_);
}

// ---- the keypad ----

const QStringList& NativePhoneKeypad::digits()
{
    // The order is the grid's reading order, and key() uses the same index into keys_. With three
    // to a row, "+" at index 9 lands in row 3, column 0 and "0" at index 10 in column 1, which
    // leaves column 2 for delete.
    static const QStringList titles{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                    QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                    QStringLiteral("9"), QStringLiteral("+"), QStringLiteral("0")};
    return titles;
}

QString NativePhoneKeypad::letters(const QString& digit)
{
    // "1", "+" and "0" have no entry, so they get an empty string.
    static const QHash<QString, QString> map{{"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"}, {"5", "JKL"},
                                             {"6", "MNO"}, {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}};
    return map.value(digit);
}

NativePhoneKeypad::NativePhoneKeypad(QString value, std::function<void(const QString&)> onChange,
                                     std::function<void(const QuibbHandoff&)> onAsk, const QString& assistantName,
                                     QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange)), onAsk_(std::move(onAsk))
{
    // The keypad itself must be able to hold the focus, since keyPressEvent() works the keys only
    // when the field isn't being edited.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = flatColumn(this, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(page);
    column->setMaximumWidth(CallsStyle::keypadColumnWidth);
    pageLayout->addWidget(column);
    auto* layout = flatColumn(column, 32);

    auto* fieldRow = new QHBoxLayout;
    field_ = new QLineEdit(column);
    field_->setPlaceholderText(QStringLiteral("Enter a number"));
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(MiniDesignText::font(TextStyle::largeTitle));
    field_->setMinimumHeight(CallsStyle::numberFieldHeight);
    makeSeeThrough(field_);
    field_->setAccessibleName(QStringLiteral("Phone number"));
    field_->setAccessibleDescription(
        QStringLiteral("US numbers or international numbers with plus country code. Double-tap to edit or paste."));
    field_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Set before textChanged is connected: the starting value isn't reported to the presenter, and
    // refresh() doesn't run while the grid and buttons it touches are still null.
    field_->setText(leftGraphemes(value, maxCharacters));
    // The filter sees the field's focus and key events before the field does; that is how clicking
    // into the field starts editing.
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &NativePhoneKeypad::textChanged);
    done_ = new QPushButton(QStringLiteral("Done"), column);
    done_->setFlat(true);
    connect(done_, &QPushButton::clicked, this, [this] { setEditing(false); });
    fieldRow->addWidget(field_, 1);
    fieldRow->addWidget(done_);
    layout->addLayout(fieldRow);

    grid_ = new QWidget(column);
    grid_->setMaximumWidth(CallsStyle::keyGridWidth);
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(CallsStyle::keyColumnSpacing);
    grid->setVerticalSpacing(CallsStyle::keyRowSpacing);
    for (qsizetype i = 0; i < digits().size(); ++i) {
        const QString title = digits()[i];
        auto* key = new NativePhoneKey(title, letters(title), true, grid_);
        key->setAccessibleName(title == u"+" ? QStringLiteral("Add country code prefix") : title);
        // The title is captured by value because the local ends with each pass of the loop.
        connect(key, &QAbstractButton::clicked, this, [this, title] { pressKey(title); });
        grid->addWidget(key, int(i / 3), int(i % 3));
        keys_.append(key);
    }
    delete_ = new NativePhoneKey(QString(), QString(), false, grid_);
    // Holding the key repeats clicked, so each repeat removes one more character until refresh()
    // disables the key on an empty field.
    delete_->setAutoRepeat(true);
    delete_->setAccessibleName(QStringLiteral("Delete last digit"));
    delete_->setAccessibleDescription(QStringLiteral("Touch and hold to keep deleting."));
    connect(delete_, &QAbstractButton::clicked, this, &NativePhoneKeypad::pressDelete);
    grid->addWidget(delete_, 3, 2);
    layout->addWidget(grid_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    scroll->setWidget(page);
    makeSeeThrough(scroll);
    // The stretch gives the page the spare height. The bar is added to the outer layout, not to
    // the page, so it stays put while the page scrolls.
    outer->addWidget(scroll, 1);

    // The bar under the page, in every mode.
    auto* bar = new KitPanel(Palette::background(), 0, false, this);
    auto* barColumn = new QWidget(bar);
    auto* barLayout = paddedColumn(barColumn, {24, 12, 24, 12}, 8);
    const QString askTitle = QStringLiteral("Ask ") + assistantName;
    ask_ = new MiniDesignAction(
        askTitle, std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt, [this] { call(); },
        barColumn);
    ask_->setAccessibleName(askTitle);
    barLayout->addWidget(ask_);
    barLayout->addWidget(
        new MiniDesignFooter(QStringLiteral("You\u2019ll add what to call about in chat."), true, barColumn));
    auto* barOuter = new QVBoxLayout(bar);
    barOuter->setContentsMargins(0, 0, 0, 0);
    barOuter->addWidget(readableWidth(barColumn, MiniDesignPageLayout::form));
    outer->addWidget(bar);
    // Runs last because it needs all four widgets. It hides Done, shows the grid and sets both
    // buttons to suit the starting value.
    refresh();
}

QString NativePhoneKeypad::value() const
{
    return field_->text();
}

bool NativePhoneKeypad::callEnabled() const
{
    return NativePhoneRecipient::normalized(value()).has_value();
}

NativePhoneKey* NativePhoneKeypad::key(const QString& title) const
{
    // An unknown title gives null. The delete key isn't in this list; deleteKey() returns it.
    const qsizetype index = digits().indexOf(title);
    return index < 0 ? nullptr : keys_.value(index);
}

void NativePhoneKeypad::textChanged(const QString& text)
{
    // Whatever the source, the text keeps its first 40 characters.
    if (graphemeCount(text) > maxCharacters) {
        // setText() emits textChanged again, and that nested call reports the shortened text and
        // refreshes. Returning here keeps the long text from the presenter: a paste of 45
        // characters is heard once, as 40.
        field_->setText(leftGraphemes(text, maxCharacters));
        return;
    }
    if (onChange_)
        onChange_(text);
    refresh();
}

void NativePhoneKeypad::pressKey(const QString& title)
{
    // A full field ignores the key. Otherwise the title goes to the end of the text, wherever the
    // field's cursor is.
    if (graphemeCount(value()) >= maxCharacters)
        return;
    field_->setText(value() + title);
}

void NativePhoneKeypad::pressDelete()
{
    const QString text = value();
    if (text.isEmpty())
        return;
    // Removes one whole visible character, which can span several UTF-16 units; cutting a single
    // unit could split it. "+12" becomes "+1".
    field_->setText(text.left(text.size() - lastGrapheme(text).size()));
}

void NativePhoneKeypad::setEditing(bool editing)
{
    if (editing_ == editing)
        return;
    // Set before the focus moves: setFocus() on the field comes back through eventFilter() as
    // setEditing(true), which the check above then ends.
    editing_ = editing;
    if (editing)
        field_->setFocus();
    else if (field_->hasFocus())
        setFocus();
    refresh();
}

void NativePhoneKeypad::call()
{
    // Return and Enter get here even while the ask button is disabled, so the number is checked
    // again, and one that gives no hand-off does nothing.
    const std::optional<QuibbHandoff> handoff = NativePhoneRecipient::handoff(value());
    if (!handoff)
        return;
    // Editing ends before the callback, so the presenter finds the keypad back in its grid mode.
    setEditing(false);
    if (onAsk_)
        onAsk_(*handoff);
}

void NativePhoneKeypad::refresh()
{
    grid_->setVisible(!editing_);
    done_->setVisible(editing_);
    delete_->setEnabled(!value().isEmpty());
    ask_->setEnabled(callEnabled());
}

void NativePhoneKeypad::keyPressEvent(QKeyEvent* event)
{
    // With the key grid shown, the keyboard works the keys.
    const QString text = event->text();
    // Pasted text is appended and goes through textChanged(), which cuts it to the limit. A
    // pasteboard without text adds nothing.
    if (event->matches(QKeySequence::Paste)) {
        field_->setText(value() + Pasteboard::system().text().value_or(QString()));
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        pressDelete();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        call();
        return;
    }
    // Matches the typed text, not the key code, so "+" works on any keyboard layout. Other keys go
    // to the base class, which leaves them for the parent.
    if (digits().contains(text)) {
        pressKey(text);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NativePhoneKeypad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        // The event isn't consumed, so the field still handles its own focus.
        if (event->type() == QEvent::FocusIn)
            setEditing(true);
        else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Returning true keeps Escape, and Return or Enter below, from the field; other keys
            // reach it as usual.
            if (key->key() == Qt::Key_Escape) {
                setEditing(false);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                call();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NativePhoneKeypad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

} // namespace tessary
