/*
 * Shows the invite screens as a stack of two pages driven by a store. Edits and taps call the
 * store, its changed signal runs sync(), and sync() rewrites both pages from what the store then
 * reports. The store's editing() picks the page, and on the invite page result() picks the form or
 * the result. The view itself remembers little more than which rows it last drew and which
 * once-only reports it has made. The QR sheet and the alert are windows of their own, held by
 * guarded pointers because they delete themselves on closing.
 */
#include "Tessary/features/settings/ui/InvitesView.h"

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The code scaled to fit, without smoothing, on white with rounded corners.
class QRCodeCanvas : public QWidget {
public:
    QRCodeCanvas(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image))
    {
        setMinimumSize(288, 288);
        setAccessibleName(QStringLiteral("Scan to get Quibb"));
        setObjectName(QStringLiteral("invites.qr.code"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The side is the smallest of width, height and 288, so the square never grows past its
        // minimum size. In a canvas 332 wide and 400 high it is 288 and starts 22 pixels from the
        // left.
        const int side = std::min({width(), height(), 288});
        const QRect box(QPoint(0, 0), QSize(side, side));
        const QRect placed = box.translated(rect().center() - box.center());
        // White is fixed instead of coming from the palette, so the margin round the code stays
        // light in a dark appearance.
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(placed, 24, 24);
        // Smoothing would blur the edges between dark and light modules, which a scanner needs
        // sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The inset of 24 on each side leaves 240 of the 288 pixels for the code; the white border
        // that remains serves as the quiet zone scanners look for.
        painter.drawImage(placed.adjusted(24, 24, -24, -24), image_);
    }

private:
    QImage image_;
};

// The person avatar with the check badge over its bottom trailing corner.
class InvitedAvatar : public QWidget {
public:
    // The fixed 80 leaves room for the badge, which starts at 52 and is 26 wide: it ends at 78, 6
    // past the 72-pixel avatar.
    explicit InvitedAvatar(QWidget* parent) : QWidget(parent) { setFixedSize(80, 80); }
    void setInitials(const QString& initials)
    {
        initials_ = initials;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        MiniDesignPerson::paint(painter, QRectF(0, 0, 72, 72), initials_, std::nullopt);
        // A disc in the page's background colour goes under the symbol first, so the badge stands
        // clear of the avatar behind it.
        painter.setBrush(Palette::background().current());
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(52, 52, 26, 26));
        SystemSymbol::paint(painter, QRectF(52, 52, 26, 26), QStringLiteral("checkmark.circle.fill"),
                            Palette::kitInk().current(), 20);
    }

private:
    QString initials_;
};

// A one-line label led by its symbol, both in the secondary colour, centred together.
class SymbolLabel : public QLabel {
public:
    explicit SymbolLabel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(MiniDesignText::font(TextStyle::subheadline));
    }
    // The symbol can change while the text stays the same, and setText() may then have nothing to
    // repaint, so update() is called explicitly.
    void set(const QString& text, const QString& symbol)
    {
        symbol_ = symbol;
        setText(text);
        update();
    }
    // Must add up the same parts as paintEvent(): symbol, gap and text on one line. QLabel's own
    // hint would leave out the symbol.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {iconSide() + gap() + metrics.horizontalAdvance(text()), std::max(iconSide(), metrics.height())};
    }
    // The text is neither wrapped nor elided when painted, so a layout must not squeeze the label
    // below its full width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Palette::secondaryText().current();
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
        // Centres symbol and text as one group. With a 20-pixel symbol, a 4-pixel gap and 76
        // pixels of text in a label 140 wide, the group is 100 wide, the symbol starts at 20 and
        // the text at 44.
        const int left = (width() - (iconSide() + gap() + textWidth)) / 2;
        SystemSymbol::paint(painter, QRectF(left, (height() - iconSide()) / 2.0, iconSide(), iconSide()), symbol_, ink,
                            points());
        painter.setPen(ink);
        painter.drawText(QRect(left + iconSide() + gap(), 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

private:
    // QFontInfo gives a point size even for a font set in pixels, where QFont::pointSizeF() would
    // return -1.
    double points() const { return QFontInfo(font()).pointSizeF(); }
    int iconSide() const { return int(std::ceil(SystemSymbol::side(points()))); }
    // One space of the label's own font, so the gap grows and shrinks with the text.
    int gap() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char(' ')); }

    QString symbol_;
};

// Makes a label that wraps, so long names and error messages grow downwards instead of widening
// the page.
MiniDesignLabel* label(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* made = new MiniDesignLabel(text, font, colour, parent);
    made->setWordWrap(true);
    return made;
}

} // namespace

// The code is made once, before the body runs, and decides the content: a canvas when there is an
// image, a message when there is none. In the second case codeView() stays null.
InviteQRCode::InviteQRCode(const QString& link, QWidget* parent)
    : KitSheet(parent, QSize(380, 460)), image_(InvitesStore::qrCode(link))
{
    setWindowTitle(QStringLiteral("Get Quibb"));
    QWidget* root = nullptr;
    if (image_) {
        root = new QWidget;
        auto* centred = new QVBoxLayout(root);
        code_ = new QRCodeCanvas(*image_, root);
        centred->addWidget(code_, 1, Qt::AlignCenter);
    } else {
        auto* unavailable =
            label(QStringLiteral("QR code unavailable"), MiniDesignText::font(TextStyle::title2, QFont::DemiBold),
                  Palette::primaryText(), nullptr);
        unavailable->setAlignment(Qt::AlignCenter);
        root = unavailable;
    }
    setContent(root, Content::fills);
    setWayOut(QStringLiteral("Done"));
    // Read after setWayOut(), because the next line names the button that wayOut() returns.
    done_ = wayOut();
    done_->setObjectName(QStringLiteral("invites.qr.done"));
}

// The store must not be null and must not be owned elsewhere: as a child object it is deleted
// together with this view. All widgets are built before the signals are connected and sync() runs.
InvitesView::InvitesView(InvitesStore* store, QWidget* parent) : QWidget(parent), model_(store)
{
    setWindowTitle(QStringLiteral("Invites"));
    model_->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    // The invites page.
    auto* list = new MiniAppDetailPage(MiniDesignPageLayout::form, pages_);
    listPage_ = list;
    count_ = label(QString(), MiniDesignText::font(TextStyle::title2, QFont::DemiBold), Palette::primaryText(), list);
    list->column()->addWidget(count_);
    inviteFriend_ = new MiniDesignAction(
        QStringLiteral("Invite a friend"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt,
        std::nullopt, [this] { model_->openInvitePage(); }, list);
    list->column()->addWidget(inviteFriend_);
    // The rows have a box of their own, so that rebuildRows() can empty the layout without
    // touching the rest of the column.
    rowsBox_ = new QWidget(list);
    rows_ = new QVBoxLayout(rowsBox_);
    rows_->setContentsMargins(0, 0, 0, 0);
    list->column()->addWidget(rowsBox_);
    spinner_ = new ProgressSpinner(22, Palette::secondaryText(), list);
    list->column()->addWidget(spinner_, 0, Qt::AlignHCenter);
    listErrorBox_ = new QWidget(list);
    auto* errorColumn = new QVBoxLayout(listErrorBox_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    listError_ = label(QString(), MiniDesignText::serifFont(TextStyle::title2), Palette::primaryText(), listErrorBox_);
    errorColumn->addWidget(listError_);
    // The button only emits a signal; the view starts no read itself and learns the outcome
    // through the store's changed signal.
    errorColumn->addWidget(new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [this] { emit retryRequested(); }, listErrorBox_));
    list->column()->addWidget(listErrorBox_);
    pages_->addWidget(list);

    // The invite page, shown over the list: the stack's bar takes its back control and "Done".
    auto* invite = new MiniAppDetailPage(MiniDesignPageLayout::form, pages_);
    invitePage_ = invite;
    // Belongs to the view at first and stays hidden until sync() hands it to the navigation stack.
    // The member is a guarded pointer, so it turns null if the button is deleted outside this
    // view.
    done_ = new KitTextButton(QStringLiteral("Done"), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold), 44,
                              0, this);
    done_->setObjectName(QStringLiteral("invites.done"));
    done_->hide();

    // The form and the result share the invite page's column, and sync() shows exactly one of
    // them.
    form_ = new QWidget(invite);
    auto* formColumn = flatColumn(form_, 14);
    name_ = new QLineEdit;
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setObjectName(QStringLiteral("invites.name"));
    name_->setAccessibleName(QStringLiteral("Name (optional)"));
    phone_ = new QLineEdit;
    phone_->setPlaceholderText(QStringLiteral("+1 (415) 555-0123"));
    phone_->setObjectName(QStringLiteral("invites.phone"));
    phone_->setAccessibleName(QStringLiteral("Phone number"));
    // A hint for on-screen keyboards only; it does not filter what is typed or pasted from a
    // hardware keyboard.
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    formColumn->addWidget(new MiniDesignField(QStringLiteral("Name (optional)"), Qt::AlignBaseline, name_, form_));
    formColumn->addWidget(new MiniDesignField(QStringLiteral("Phone number"), Qt::AlignBaseline, phone_, form_));
    formError_ = label(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::destructive(), form_);
    formColumn->addWidget(formError_);
    invite_ = new MiniDesignAction(
        QStringLiteral("Invite"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [this] { model_->send(); }, form_);
    formColumn->addWidget(invite_);
    invite->column()->addWidget(form_);

    resultView_ = new QWidget(invite);
    auto* result = paddedColumn(resultView_, {0, 36, 0, 0}, 20);
    auto* avatar = new InvitedAvatar(resultView_);
    // The header knows this member as a plain QWidget because InvitedAvatar is local to this file.
    // sync() casts it back without a check, so nothing but an InvitedAvatar may be stored here.
    avatarBox_ = avatar;
    result->addWidget(avatar, 0, Qt::AlignHCenter);
    QFont headlineFont = MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold);
    // Absolute spacing takes 0.8 pixels off after each letter whatever the font size.
    headlineFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    headline_ = label(QString(), headlineFont, Palette::primaryText(), resultView_);
    headline_->setAlignment(Qt::AlignHCenter);
    result->addWidget(headline_);
    resultPhone_ =
        label(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), resultView_);
    resultPhone_->setAlignment(Qt::AlignHCenter);
    result->addWidget(resultPhone_);
    // Kept as a QLabel in the header and cast back to SymbolLabel in sync(), under the same rule
    // as the avatar.
    resultLabel_ = new SymbolLabel(resultView_);
    result->addWidget(resultLabel_);
    result->addSpacing(12);
    text_ = new MiniDesignAction(
        QString(), QStringLiteral("message"), MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [this] { textFriend(); }, resultView_);
    text_->setObjectName(QStringLiteral("invites.text"));
    result->addWidget(text_);
    qr_ = new QPushButton(QStringLiteral("Show QR code"), resultView_);
    setSymbolIcon(qr_, QStringLiteral("qrcode"), Palette::primaryText(), 15);
    qr_->setFlat(true);
    qr_->setObjectName(QStringLiteral("invites.qr"));
    result->addWidget(qr_, 0, Qt::AlignHCenter);
    invite->column()->addWidget(resultView_);
    pages_->addWidget(invitePage_);

    // textEdited fires for the user's edits but not for setText(), so the text sync() writes into
    // the fields is not sent back to the store. textChanged would make that loop.
    connect(name_, &QLineEdit::textEdited, model_, &InvitesStore::setName);
    connect(phone_, &QLineEdit::textEdited, model_, &InvitesStore::setPhone);
    connect(done_, &QAbstractButton::clicked, model_, &InvitesStore::finish);
    connect(qr_, &QPushButton::clicked, this, &InvitesView::showQRCode);
    connect(model_, &InvitesStore::changed, this, &InvitesView::sync);
    // The view is the context object, so the connection ends with it although the application
    // lives on. A view that is hidden, for instance by another page over it, lets the activation
    // pass.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            model_->sceneBecameActive();
    });
    // Comes last because sync() uses the widgets made above; it gives them their first state
    // without waiting for a signal.
    sync();
}

bool InvitesView::showingInvitePage() const
{
    return pages_->currentWidget() == invitePage_;
}

// A view with no load recorder around it counts as presented, so the sheet and the alert still
// open when it is used on its own.
bool InvitesView::presented() const
{
    const MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this);
    return !session || session->isPresented();
}

void InvitesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and do not count as a first showing. The flag is set before the signal, so a show event
    // caused by a listener cannot emit it twice.
    if (!event->spontaneous() && !reloadedOnce_) {
        reloadedOnce_ = true;
        emit firstShown();
    }
}

// Delete-on-close goes through deleteLater(), so a closed alert can exist a little longer. The
// visibility check keeps it from being returned in that time.
KitAlert* InvitesView::messagesAlert() const
{
    return alert_ && alert_->isVisible() ? alert_.data() : nullptr;
}

void InvitesView::showQRCode()
{
    // Allows one sheet at a time and needs a result, whose link is read just below.
    if (!presented() || (sheet_ && sheet_->isVisible()) || !model_->result())
        return;
    auto* sheet = new InviteQRCode(model_->result()->testflight_url, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Stored before open(), so qrSheet() finds the sheet as soon as it is visible.
    sheet_ = sheet;
    sheet->open();
}

void InvitesView::textFriend()
{
    // The same guards as in showQRCode(), but without the result, since the alert's text does not
    // depend on it.
    if (!presented() || (alert_ && alert_->isVisible()))
        return;
    auto* alert = new KitAlert(QStringLiteral("Messages unavailable"), QString(), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
    alert_ = alert;
    alert->open();
}

void InvitesView::rebuildRows()
{
    // takeAt() gives up the layout item but not the widget inside it, so both are deleted here. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!model_->summary())
        return;
    for (const CustomerInvitation& item : model_->summary()->items) {
        auto* row = new MiniDesignRow(InvitesStore::rowTitle(item), InvitesStore::rowSubtitle(item),
                                      QStringLiteral("doc.text"), InvitesStore::initials(item.name.value_or(QString())),
                                      std::nullopt, std::nullopt, rowsBox_);
        rows_->addWidget(row);
    }
}

// Brings every part of both pages in line with the store and can run any number of times. The
// const reference keeps the pass to reading, so it does not set off another changed signal by
// altering the store.
void InvitesView::sync()
{
    const InvitesStore& m = *model_;
    pages_->setCurrentWidget(m.editing() ? invitePage_ : listPage_);
    setWindowTitle(m.editing() ? m.invitePageTitle() : QStringLiteral("Invites"));

    const bool hasSummary = m.summary().has_value();
    count_->setVisible(hasSummary);
    count_->setText(m.countText());
    inviteFriend_->setVisible(hasSummary);
    inviteFriend_->setEnabled(m.inviteEnabled());
    // Three strings stand for each invitation, so two invitations give six; a missing name still
    // takes its place. Comparing them avoids rebuilding the rows when something else changed, and
    // anything more a row comes to depend on has to join the key.
    QStringList rowsKey;
    if (m.summary())
        for (const CustomerInvitation& item : m.summary()->items)
            rowsKey << item.id << item.phone << item.name.value_or(QString());
    // An empty list and a missing summary give the same empty key, which does no harm because
    // rebuildRows() leaves no rows for either.
    if (rowsKey != rowsKey_ || (!m.summary() && rows_->count())) {
        rowsKey_ = rowsKey;
        rebuildRows();
    }
    rowsBox_->setVisible(hasSummary);
    // Only a read with nothing to show yet gets the spinner; once there is a summary, the list
    // stays up while the store is busy.
    spinner_->setVisible(!hasSummary && m.busy());
    // The store has a single error: it appears here while the list is showing and under the form
    // while editing.
    listErrorBox_->setVisible(m.error().has_value() && !m.editing());
    listError_->setText(m.error().value_or(QString()));

    // Looked up on each pass, so a view placed in a stack after construction is picked up by the
    // next sync. While editing, the stack's bar gets the back action, whether to hide it, and
    // "Done" only once there is a result.
    if (NavigationStack* stack = NavigationStack::of(this)) {
        if (m.editing())
            stack->setInnerPage(
                this, {[this] { model_->leaveInvitePage(); }, m.backHidden(), m.result() ? done_.data() : nullptr});
        else
            stack->clearInnerPage(this);
    }
    form_->setVisible(!m.result());
    // Both fields are locked while the store is busy, so what they show cannot drift from what is
    // being sent.
    name_->setEnabled(!m.busy());
    phone_->setEnabled(!m.busy());
    // setText() moves the cursor to the end, so it is called only when the texts differ. Someone
    // inserting a letter in the middle of a name keeps their place as long as the store holds the
    // same text.
    if (name_->text() != m.name())
        name_->setText(m.name());
    if (phone_->text() != m.phone())
        phone_->setText(m.phone());
    formError_->setVisible(m.error().has_value() && m.editing());
    formError_->setText(m.error().value_or(QString()));
    invite_->setTitle(m.busy() ? QStringLiteral("Inviting…") : QStringLiteral("Invite"));
    invite_->setBusy(m.busy());
    invite_->setEnabled(m.sendEnabled());

    resultView_->setVisible(m.result().has_value());
    if (m.result()) {
        static_cast<InvitedAvatar*>(avatarBox_)->setInitials(InvitesStore::initials(m.name().trimmed()));
        headline_->setText(m.headline());
        // Shows the number from the result, not the text typed into the form.
        resultPhone_->setText(formatUSPhone(m.result()->phone));
        const auto resultLabel = m.resultLabel();
        resultLabel_->setVisible(resultLabel.has_value());
        // The pair holds the text first and the symbol's name second, in the order set() takes
        // them.
        if (resultLabel)
            static_cast<SymbolLabel*>(resultLabel_)->set(resultLabel->first, resultLabel->second);
        text_->setTitle(m.textActionTitle());
    }

    // The outcome is recorded once per view. The flag is set only when a recorder is found, so an
    // outcome that arrives before the view has one is recorded by a later sync.
    if (const auto outcome = m.outcome(); outcome && !reported_) {
        if (MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this)) {
            reported_ = true;
            session->record(*outcome);
        }
    }
}

} // namespace tessary
