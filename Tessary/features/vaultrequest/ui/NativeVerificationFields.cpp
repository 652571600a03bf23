/*
 * Shows the site a code is for and lets the user type that code. Typed text is cut to the
 * permitted length and passed to the form through the binding, and refresh() brings the bound
 * value back into the field. The site's icon is loaded whenever the block is shown and its load is
 * cancelled when the block is hidden or destroyed, with a new token for each load. A shield stands
 * in while there is no usable picture.
 */
#include "Tessary/features/vaultrequest/ui/NativeVerificationFields.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

QString NativeVerificationRules::siteHost(const QString& website)
{
    // A bare domain parses as a relative path: the URL is valid, yet its host is empty. loadIcon()
    // then asks for nothing.
    const QUrl url(website, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

QString NativeVerificationRules::faviconPath(const QString& host)
{
    // Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing. Example: "a&b"
    // becomes "a%26b" and stays one parameter value.
    return QStringLiteral("/api/v1/vault/favicon?domain=") + QString::fromLatin1(QUrl::toPercentEncoding(host));
}

QString NativeVerificationRules::capped(const QString& code, std::optional<qint64> length)
{
    // A negative length counts as 0. Example: with length 6, "1234567" is cut to "123456"; with no
    // length, the cut comes at 128.
    const qint64 limit = std::max<qint64>(0, length.value_or(128));
    return leftGraphemes(code, limit);
}

double NativeVerificationRules::tracking(std::optional<qint64> length)
{
    // Example: lengths 6 and 8 give 6, length 9 gives 0. Without a length the first test already
    // fails and the result is 0.
    return length && *length < 9 ? 6 : 0;
}

namespace {

constexpr int iconSide = 28;

// The code line: a 1-point rule under the text, in the secondary colour at 30%.
class UnderlinedField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the rule lies over its background. With a height of 50
        // the rule fills the row from 49 to 50.
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        QColor rule = Palette::secondaryText().current();
        rule.setAlphaF(0.3f);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), rule);
    }
};

} // namespace

// The host is taken from request_, because the parameter has been moved from by then. This relies
// on request_ being declared before host_ in the class.
NativeVerificationFields::NativeVerificationFields(NativeVerificationRequest request, AppEnvironment environment,
                                                   KitBinding<QString> code, NativeVaultRequestScreen::Icon icon,
                                                   QWidget* parent)
    : QWidget(parent), request_(std::move(request)), environment_(environment), code_(std::move(code)),
      iconOf_(std::move(icon)), host_(NativeVerificationRules::siteHost(request_.website)), icon_(new QLabel(this)),
      field_(new UnderlinedField(this))
{
    auto* layout = flatColumn(this, 24);

    auto* site = new QHBoxLayout;
    site->setSpacing(10);
    icon_->setFixedSize(iconSide, iconSide);
    icon_->setAlignment(Qt::AlignCenter);
    site->addWidget(icon_);
    auto* hostLabel =
        new MiniDesignLabel(host_, MiniDesignText::font(TextStyle::subheadline), Palette::primaryText(), this);
    hostLabel->setAccessibleName(host_);
    site->addWidget(hostLabel, 1);
    layout->addLayout(site);
    // No picture has been loaded yet, so this puts the shield in place.
    showIcon();

    layout->addWidget(new MiniDesignLabel(request_.instruction(), MiniDesignText::font(TextStyle::subheadline),
                                          Palette::secondaryText(), this));

    auto* block = new QVBoxLayout;
    block->setSpacing(8);
    block->addWidget(new MiniDesignLabel(QStringLiteral("Code"), MiniDesignText::font(TextStyle::caption),
                                         Palette::secondaryText(), this));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(28);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, NativeVerificationRules::tracking(request_.length));
    field_->setFont(mono);
    field_->setFrame(false);
    field_->setTextMargins(0, 12, 0, 12);
    field_->setAccessibleName(QStringLiteral("Verification code"));
    field_->setObjectName(QStringLiteral("verification-code"));
    Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    // Hints steer an input method such as an on-screen keyboard; letters can still be typed or
    // pasted.
    if (NativeVerificationRules::numeric(request_.inputMode))
        hints |= Qt::ImhDigitsOnly;
    field_->setInputMethodHints(hints);
    // setText() does not emit textEdited, so neither this line nor refresh() writes back to the
    // binding.
    field_->setText(code_.get ? code_.get() : QString());
    // Nothing is filtered; only the length holds.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString held = NativeVerificationRules::capped(text, request_.length);
        // Set only when something was cut, because setText() moves the cursor to the end and would
        // disturb typing in the middle of the code.
        if (held != text)
            field_->setText(held);
        if (code_.set)
            code_.set(held);
    });
    block->addWidget(field_);
    layout->addLayout(block);
}

NativeVerificationFields::~NativeVerificationFields()
{
    // The load runs apart from this object and may still be waiting when it goes.
    load_.cancel();
}

void NativeVerificationFields::refresh()
{
    const QString code = code_.get ? code_.get() : QString();
    // The form calls this after the user's own edits too. The text is then already equal, and
    // leaving it alone keeps the cursor where it is.
    if (field_->text() != code)
        field_->setText(code);
}

void NativeVerificationFields::showIcon()
{
    // The site's own picture keeps its colours; the shield in its place takes the appearance's.
    followAppearance(icon_, [this] {
        if (!favicon_.isNull()) {
            // 56 pixels at a pixel ratio of 2 cover the 28 points of the label, so the picture
            // stays sharp on dense displays.
            const QImage fitted =
                favicon_.scaled(iconSide * 2, iconSide * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPixmap pixmap = QPixmap::fromImage(fitted);
            pixmap.setDevicePixelRatio(2);
            icon_->setPixmap(pixmap);
            return;
        }
        icon_->setPixmap(
            SystemSymbol::icon(QStringLiteral("lock.shield"), Palette::secondaryText().current(), 20).pixmap(20, 20));
    });
}

void NativeVerificationFields::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // hideEvent() cancels a running load, so each showing starts a new one.
    loadIcon();
}

void NativeVerificationFields::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    load_.cancel();
}

void NativeVerificationFields::loadIcon()
{
    load_.cancel();
    // A fresh token for this load leaves the previous one cancelled, and a late result of that
    // load is dropped.
    load_ = CancellationToken();
    if (host_.isEmpty() || !iconOf_)
        return;
    const CancellationToken cancel = load_;
    // The coroutine captures nothing and takes all it needs as parameters: parameters are copied
    // into its frame, while captures would vanish with the temporary lambda at the first wait.
    [](NativeVerificationFields* view, NativeVaultRequestScreen::Icon iconOf, QString path, AppEnvironment environment,
       CancellationToken cancel) -> QCoro::Task<> {
        auto guard = GenerationGuard(view, {}).cancelledBy(cancel);
        auto request = iconOf(path, environment, cancel);
        auto bytes = co_await guardedAwait(std::move(guard), std::move(request));
        if (!bytes || bytes.failed())
            co_return; // the icon shown stays as it was
        // Decoding is a second wait, so the view and the token are checked again when the picture
        // arrives.
        const QPointer<NativeVerificationFields> self(view);
        DecodingService::deliver(DecodingService::shared().decode(std::move(*bytes), PicturePurpose::thumbnail,
                                                                  QSize(56, 56), Qt::KeepAspectRatio, self.data()),
                                 self.data(), [self, cancel](const Picture& picture) {
                                     if (!self || cancel.isCancelled())
                                         return;
                                     // Bytes that do not decode clear the earlier picture and
                                     // bring back the shield, unlike a failed request, which
                                     // leaves the icon alone.
                                     self->favicon_ = picture.ok() ? picture.image : QImage();
                                     self->showIcon();
                                 });
    }(this, iconOf_, NativeVerificationRules::faviconPath(host_), environment_, cancel);
}

} // namespace tessary
