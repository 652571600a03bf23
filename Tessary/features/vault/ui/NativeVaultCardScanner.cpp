/*
 * Runs the card scanner in a sheet that stays dark, and turns what it read into fields of a card
 * draft. The constructor hands the scanner view its settings, its header, status and controls, and
 * the outcome callback. During the scan the model's stateChanged signal leads to noteReading(),
 * which gathers the number and the expiry in reading_. Leaving the sheet goes through the scanner
 * model first, so that a running scan ends with an outcome. apply() needs no sheet: it merges an
 * outcome with a reading, writes the draft through setCardField() and picks the notice.
 */
#include "Tessary/features/vault/ui/NativeVaultCardScanner.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/vault/NativeVaultCard.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The label is made without a parent, so the caller has to put it in a layout, which gives it one.
// Plain text keeps Qt from taking markup in the text as formatting.
QLabel* scannerLabel(const QString& text, const QFont& font, QColor colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

// The sheet keeps the dark scheme whatever the application's.
QColor dark(const DynamicColour& colour)
{
    return colour.dark;
}

QFont systemFont(double points, QFont::Weight weight)
{
    QFont font = MiniDesignText::font(TextStyle::body);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// The status line's rounded plate.
class StatusPlate : public QWidget {
public:
    explicit StatusPlate(const QString& text)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        auto* label = scannerLabel(text, MiniDesignText::font(TextStyle::subheadline), white(0.75));
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
        // The plate carries the name itself, so that assistive tools find the sentence on the
        // widget that stands for the status.
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the ground is painted here; the label is a child widget and is drawn over it
        // afterwards.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = dark(Palette::surface());
        fill.setAlphaF(0.95f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 18, 18);
        p.fillPath(path, fill);
    }
};

// "Enter manually": the accent capsule with the page's ink.
class ManualButton : public QPushButton {
public:
    ManualButton() : QPushButton(QStringLiteral("Enter manually"))
    {
        setAccessibleName(text());
        setObjectName(QStringLiteral("vault-scan-manual"));
        setMinimumHeight(52);
        setFont(systemFont(16, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base class is not called, so the capsule, the symbol, the text and the focus ring all
    // have to be drawn here.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(path, dark(vaultAccentColor()));
        const QColor ink = dark(Palette::background());
        const QFontMetrics metrics(font());
        const double icon = 18;
        const double width = icon + 8 + metrics.horizontalAdvance(text());
        // Symbol, gap and text are centred as one block. A text 120 wide makes a block of 18 + 8 +
        // 120 = 146, which in a button 400 wide starts at 127, with the text at 153.
        const double left = (this->width() - width) / 2;
        SystemSymbol::paint(p, QRectF(left, (height() - icon) / 2, icon, icon), QStringLiteral("keyboard"), ink, 14);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRectF(left + icon + 8, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        // Without this ring a keyboard user could not see that the button has the focus, as the
        // style's own ring is never drawn.
        if (hasFocus()) {
            p.setPen(QPen(ink, 2));
            p.drawPath(path);
        }
    }
};

// The title and what to do; the way out and "Vault" are the sheet's bar.
QWidget* scannerHeader(const ScannerState&, const ScannerSlots::SendAction&)
{
    auto* header = new QWidget;
    auto* texts = flatColumn(header, 10);
    QFont title = systemFont(34, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    texts->addWidget(scannerLabel(QStringLiteral("Scan your card"), title, Qt::white));
    texts->addWidget(scannerLabel(QStringLiteral("Fit the number and expiration inside the frame."),
                                  MiniDesignText::font(TextStyle::subheadline), white(0.65)));
    return header;
}

// Every variant gets the same colour, so a change of the application's appearance cannot alter it.
DynamicColour fixedColour(QColor colour)
{
    return {colour, colour, colour, colour};
}

// The state is read once, while the widget is built, and nothing here updates it later: a new
// state needs new controls. The handlers copy `send`, because the reference need not outlive this
// call.
QWidget* scannerControls(const ScannerState& state, const ScannerSlots::SendAction& send)
{
    auto* controls = new QWidget;
    auto* column = flatColumn(controls, 20);
    if (state.torchAvailable) {
        // The symbol shows how the torch stands now, while the accessible name says what a press
        // will do: with the torch on, the lit symbol goes with "Turn flash off".
        const QString symbol =
            state.torchEnabled ? QStringLiteral("flashlight.on.fill") : QStringLiteral("flashlight.off.fill");
        auto* flash = new KitDiscButton(symbol, 20);
        flash->setFace(symbol, KitDiscButton::fixed(dark(Palette::surface())),
                       KitDiscButton::fixed(dark(vaultAccentColor())));
        flash->setAccessibleName(state.torchEnabled ? QStringLiteral("Turn flash off")
                                                    : QStringLiteral("Turn flash on"));
        QObject::connect(flash, &QAbstractButton::clicked, flash, [send] { send(ScannerAction::toggleTorch); });
        column->addWidget(flash, 0, Qt::AlignHCenter);
    }
    auto* manual = new ManualButton;
    QObject::connect(manual, &QAbstractButton::clicked, manual, [send] { send(ScannerAction::manualEntry); });
    column->addWidget(manual);
    auto* privacy = new QHBoxLayout;
    privacy->addStretch(1);
    auto* lock = new QLabel;
    lock->setPixmap(SystemSymbol::icon(QStringLiteral("lock.fill"), white(0.55), 11).pixmap(14, 14));
    privacy->addWidget(lock);
    auto* line =
        scannerLabel(QStringLiteral("Photos aren’t saved or uploaded."), systemFont(11, QFont::Medium), white(0.55));
    // Wrapping is turned off again so that the sentence stays on one line beside the lock, with
    // the two stretches centring the pair.
    line->setWordWrap(false);
    privacy->addWidget(line);
    privacy->addStretch(1);
    column->addLayout(privacy);
    return controls;
}

} // namespace

CardScannerConfiguration NativeVaultCardScanner::configuration()
{
    // Starting from the defaults means that a setting not named below keeps the scanner's own
    // value.
    CardScannerConfiguration c = CardScannerConfiguration::defaults();
    // scannerControls() brings its own manual entry button, so the built-in one is hidden. The
    // privacy line further down is hidden for the same reason.
    c.controls.manualEntryVisible = false;
    c.timing.expiryWaitTimeout = 6;
    c.timing.sessionTimeout = 30;
    c.partial.enabled = false;
    c.partial.previewVisible = false;
    // Colours are written with the alpha byte first, here 0xFF for opaque. The constructor reads
    // this one back with QColor::fromRgba() for the sheet's ground, so a change here recolours
    // both together.
    c.appearance.backgroundColor = 0xFF090E0D;
    c.appearance.guideColor = 0xFFAEF0C9;
    c.appearance.focusColor = 0xFFAEF0C9;
    c.appearance.buttonColor = 0xFF131917;
    c.appearance.spacing = 24;
    c.appearance.cornerRadius = 22;
    c.appearance.guideAspectRatio = 1.586;
    c.appearance.guideVerticalPosition = 0.32;
    c.appearance.guideStroke = 2;
    c.appearance.guideStyle = GuideStyle::outline;
    c.appearance.numberDisplay = NumberDisplay::masked;
    c.appearance.privacyVisible = false;
    return c;
}

QString NativeVaultCardScanner::statusText(ScannerMessage message)
{
    if (message == ScannerMessage::permissionDenied)
        return QStringLiteral("Camera access is off. You can enter your card manually.");
    // The texts come from a freshly built configuration, so this works without a sheet and always
    // matches the settings the scanner is given.
    return configuration().text(message);
}

void NativeVaultCardScanner::setCardField(QStringView label, const QString& value, bool concealed,
                                          NativeVaultItem& draft)
{
    // A label without a known role is matched by its text alone. The test of `role` in the loop is
    // needed because two empty optionals compare equal: without it, the value could overwrite the
    // first field that has no role either.
    const std::optional<QString> role = NativeVaultCard::role(label);
    for (auto& field : draft.fields) {
        if (field.label == label || (role && field.role == role)) {
            field.value = value;
            field.concealed = concealed;
            return;
        }
    }
    // The new field is stored with its role, so a later call finds it even if its label has been
    // changed meanwhile.
    draft.fields.push_back(NativeVaultField::make(label.toString(), QStringLiteral("text"), concealed, value, role));
}

std::optional<QString> NativeVaultCardScanner::apply(const ScanOutcome& outcome, NativeVaultItem& draft,
                                                     const Reading& read)
{
    // The earlier reading is the base and a completed scan overrides it. If "08/27" was noted and
    // the result has a number but no expiry, the draft gets the new number together with "08/27".
    Reading carried = read;
    const CardScanResult* result = outcome.result();
    if (result) {
        carried.number = result->cardNumber;
        // A scan that ended without waiting for the expiry keeps the one it had seen.
        if (result->expiry)
            carried.expiry = *result->expiry;
    }
    // A missing number, or one without digits, leaves the draft's number as it is instead of
    // blanking it. The same goes for an expiry that holds nothing but whitespace.
    const QString digits = NativeVaultCard::digits(carried.number.value_or(QString()));
    const bool numbered = !digits.isEmpty();
    if (numbered)
        setCardField(NativeVaultCard::number, digits, true, draft);
    if (carried.expiry && !trimmedWhitespaceAndNewlines(*carried.expiry).isEmpty())
        setCardField(NativeVaultCard::expiry, *carried.expiry, false, draft);
    // The fields are already written at this point, so a scan that failed or timed out still
    // passes on what it had read. These two notices come before the general one, even when a
    // number was found.
    if (std::holds_alternative<ScanOutcome::Failed>(outcome.value))
        return QStringLiteral("The camera is unavailable. Enter your card details below.");
    if (std::holds_alternative<ScanOutcome::TimedOut>(outcome.value))
        return QStringLiteral("No clear scan yet. Try again or enter the details below.");
    // There are scanned details to check once there is a card number; a scan left with only an
    // expiry has the number still to be typed, which the card's Save already says.
    if (result || numbered)
        return QStringLiteral("Check the scanned details, then save when you’re ready.");
    return std::nullopt;
}

NativeVaultCardScanner::NativeVaultCardScanner(std::function<void(const ScanOutcome&)> onOutcome,
                                               ScannerModel::Services services, QWidget* parent)
    : KitSheet(parent, QSize(560, 780))
{
    setWindowTitle(QStringLiteral("Vault"));
    setAccessibleName(QStringLiteral("Scan your card"));
    // The sheet keeps the scanner's dark whatever the application's, its bar too.
    const QColor ground = QColor::fromRgba(configuration().appearance.backgroundColor);
    setPaletteColour(this, QPalette::Window, fixedColour(ground));
    bar()->titleView()->setColour(fixedColour(Qt::white));
    setWayOut(QStringLiteral("Close"));
    wayOut()->setAccessibleName(QStringLiteral("Close scanner"));
    wayOut()->setObjectName(QStringLiteral("vault-scan-close"));
    wayOut()->setInk(fixedColour(dark(vaultAccentColor())));
    ScannerSlots sections;
    sections.header = scannerHeader;
    sections.controls = scannerControls;
    // The lambda captures nothing, since statusText() is static, so the slot does not depend on
    // the sheet's lifetime.
    sections.status = [](const ScannerState& state) -> QWidget* { return new StatusPlate(statusText(state.message)); };
    scanner_ = new CardScannerView(
        configuration(), std::move(sections), nullptr, [](const ScannerProgress&) {}, std::move(onOutcome),
        std::move(services));
    setContent(scanner_, Content::fills);
    setFocusProxy(scanner_);
    // The model is reached through the view, so this can be connected only once the view exists.
    connect(&scanner_->model(), &ScannerModel::stateChanged, this, &NativeVaultCardScanner::noteReading);
}

NativeVaultCardScanner::~NativeVaultCardScanner()
{
    for (std::optional<QString>* value : {&reading_.number, &reading_.expiry})
        if (*value) {
            (*value)->fill(QChar(u'\0'));
            value->reset();
        }
}

void NativeVaultCardScanner::reject()
{
    // Handling the action may run the host's callback before it returns, and the host may close or
    // delete the sheet there. The guarded pointer and the visibility test keep the code below from
    // touching a deleted sheet or closing one twice.
    const QPointer<NativeVaultCardScanner> alive(this);
    // Delivered to the host, which closes the sheet; a scan that had ended hands nothing more.
    scanner_->model().handle(ScannerAction::close);
    if (alive && isVisible())
        KitSheet::reject();
}

void NativeVaultCardScanner::noteReading()
{
    const ScanEngine* engine = scanner_->model().engine();
    // An ended scan has forgotten what it read; what was noted before stays.
    if (!engine || engine->outcome())
        return;
    // A candidate that is not yet confirmed is passed over. Values are only ever replaced here,
    // never cleared, so an empty frame does not lose them.
    if (engine->confirmed() && engine->candidateNumber())
        reading_.number = *engine->candidateNumber();
    const ScannerState& state = engine->state();
    // An invalid preview leaves the last valid expiry in place: after "08/27", a misread month
    // changes nothing.
    if (state.expiryPreview && !state.expiryPreviewInvalid)
        reading_.expiry = *state.expiryPreview;
}

} // namespace tessary
