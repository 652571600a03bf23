/*
 * Holds the state behind the invites list and the invite page, and derives the texts both show.
 * Reading the summary and sending an invitation both go through exchange(), which runs them on the
 * same StoreRead, so they share one busy flag and one error text. That sharing is why opening,
 * finishing and leaving the invite page clear the error, and why a background refresh waits while
 * that page is open. An invitation goes from openInvitePage() through send() to a result, which
 * finish() clears before reading the summary again.
 */
#include "Tessary/features/settings/InvitesStore.h"

#include "Tessary/api/InvitesAPI.h"
#include "Tessary/features/settings/QRencodeLibrary.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/USPhoneFormat.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tessary {

InvitesStore::InvitesStore(QPointer<AppState> appState, InvitesAPI* api, QObject* parent)
    : ChangeNotifier(parent), appState_(std::move(appState)), api_(api)
{
    // The token is looked up whenever read_ asks, not captured once, and a destroyed app state
    // counts as having no session.
    read_.account([this] { return appState_ ? appState_->token() : std::nullopt; });
}

void InvitesStore::setPhone(const QString& phone)
{
    assign(phone_, phone);
}

void InvitesStore::setName(const QString& name)
{
    assign(name_, name);
}

template <typename T, typename Call, typename Failure>
QCoro::Task<> InvitesStore::exchange(Call call, std::optional<T> InvitesStore::*into, Failure failureText)
{
    // A call made while another runs, or without a session, is dropped rather than queued, and
    // leaves no error text.
    if (busy() || !appState_ || !appState_->token() || !api_)
        co_return;
    auto asking = call(*appState_->token());
    auto apply = [this, into](auto& answer) { this->*into = std::move(answer); };
    auto fail = [failureText](const std::exception_ptr& failure) {
        // Rethrowing is the way to get the typed exception back out of the pointer. Anything not
        // derived from std::exception is replaced by a runtime_error, so failureText can rely on
        // receiving a std::exception.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return std::optional<QString>(failureText(error));
        } catch (...) {
            return std::optional<QString>(failureText(std::runtime_error("unknown failure")));
        }
    };
    co_await read_.run(std::move(asking), {}, std::move(apply), std::move(fail));
}

QCoro::Task<> InvitesStore::load()
{
    return exchange([this](const QString& token) { return api_->summary(token); }, &InvitesStore::summary_,
                    [](const std::exception&) { return QString::fromUtf8(loadFailedText); });
}

QCoro::Task<> InvitesStore::reload()
{
    // Unlike load(), which leaves the present summary up while it refreshes, this clears it first
    // and announces that, so figures read for another session are gone before the new answer
    // arrives.
    summary_.reset();
    emit changed();
    co_await load();
}

void InvitesStore::openInvitePage()
{
    phone_.clear();
    name_.clear();
    result_.reset();
    read_.setError(std::nullopt);
    editing_ = true;
    emit changed();
}

bool InvitesStore::sendEnabled() const
{
    // A phone made up of blanks alone counts as empty; the number's format is not checked here.
    return !busy() && !trimmedWhitespaceAndNewlines(phone_).isEmpty();
}

QCoro::Task<> InvitesStore::send()
{
    // Trimmed copies are taken before the request starts, so later edits to the fields cannot
    // change what is sent. A blank name is passed as an empty string.
    const QString phone = trimmedWhitespaceAndNewlines(phone_).toString();
    const QString name = trimmedWhitespaceAndNewlines(name_).toString();
    return exchange([this, phone, name](const QString& token) { return api_->sendInvite(phone, name, token); },
                    &InvitesStore::result_, [](const std::exception& error) { return InviteFailure::message(error); });
}

// The summary on hand was read before the invitation, so it is read again; until the answer comes
// the earlier one stays visible.
void InvitesStore::finish()
{
    editing_ = false;
    result_.reset();
    read_.setError(std::nullopt);
    emit changed();
    load();
}

void InvitesStore::leaveInvitePage()
{
    // While a request runs or a result is shown, going back does nothing; a shown result is left
    // through finish().
    if (backHidden())
        return;
    editing_ = false;
    read_.setError(std::nullopt);
    emit changed();
}

void InvitesStore::sceneBecameActive()
{
    // A refresh here would take the busy flag and turn off sending while the user is filling in
    // the page.
    if (!editing_)
        load();
}

std::optional<MiniAppLoadVisit::Outcome> InvitesStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (busy())
        return std::nullopt;
    // An error counts only without a summary: when a refresh fails over one already read, the
    // outcome is still ready or empty.
    if (!summary_ && error())
        return O::error;
    if (summary_)
        return summary_->items.empty() ? O::empty : O::ready;
    return std::nullopt;
}

QString InvitesStore::countText() const
{
    return summary_ ? QString::number(summary_->available) + QStringLiteral(" available") : QString();
}

namespace {
QStringList spacePieces(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}
} // namespace

// Takes the first two words, not the first and last, and keeps their case: "Ada mae Poe" gives
// "Am", and a blank name gives an empty string.
QString InvitesStore::initials(const QString& name)
{
    QString out;
    const QStringList pieces = spacePieces(name);
    for (qsizetype i = 0; i < std::min<qsizetype>(2, pieces.size()); ++i) {
        // The first character as the user sees it: a surrogate pair stays whole.
        const QString& piece = pieces[i];
        out += piece.left(piece.at(0).isHighSurrogate() && piece.size() > 1 ? 2 : 1);
    }
    return out;
}

// Works from the name typed on the page, which stays in place after sending, so the result texts
// can use it: " Ada Poe " gives "Ada", and blanks alone give none.
std::optional<QString> InvitesStore::firstName() const
{
    const QStringList pieces = spacePieces(trimmedWhitespaceAndNewlines(name_).toString());
    return pieces.isEmpty() ? std::nullopt : std::optional<QString>(pieces.first());
}

QString InvitesStore::headline() const
{
    // Tested before the name, so someone who already had access is never announced as newly in.
    if (result_ && result_->status == u"already_approved")
        return QStringLiteral("Already has access.");
    if (const auto first = firstName())
        return *first + QStringLiteral(" is in.");
    return QStringLiteral("They’re in.");
}

std::optional<std::pair<QString, QString>> InvitesStore::resultLabel() const
{
    if (!result_)
        return std::nullopt;
    if (result_->notification == u"sent")
        return std::pair{QStringLiteral("Link sent"), QStringLiteral("checkmark")};
    if (result_->notification == u"incomplete")
        return std::pair{QStringLiteral("Text unconfirmed"), QStringLiteral("info.circle")};
    return std::nullopt;
}

QString InvitesStore::textActionTitle() const
{
    const auto first = firstName();
    return first ? QStringLiteral("Text ") + *first : QStringLiteral("Send a text");
}

// A missing name moves the formatted number up into the title, and rowSubtitle() then returns an
// empty string so that the number does not appear twice.
QString InvitesStore::rowTitle(const CustomerInvitation& item)
{
    return item.name ? *item.name : formatUSPhone(item.phone);
}

QString InvitesStore::rowSubtitle(const CustomerInvitation& item)
{
    return item.name ? formatUSPhone(item.phone) : QString();
}

std::optional<QImage> InvitesStore::qrCode(const QString& link)
{
    const QRencodeLibrary* qr = QRencodeLibrary::get();
    if (!qr)
        return std::nullopt;
    const QByteArray bytes = link.toUtf8();
    // The length is passed explicitly, and version 0 lets libqrencode pick the smallest symbol
    // that fits. The code is released by the library's own free function on every return path.
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        qr->encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        qr->free);
    if (!code || code->width <= 0)
        return std::nullopt;
    const int width = code->width;
    QImage image(width, width, QImage::Format_Grayscale8);
    // Rows are addressed through scanLine() because QImage pads each to a multiple of four bytes,
    // while the library's modules are packed. At width 21 an image row takes 24 bytes, yet the
    // module at x 3, y 2 is data[45]. No light border is added around the code.
    for (int y = 0; y < width; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = (code->data[y * width + x] & 1) ? 0 : 255; // the low bit marks a dark module
    }
    return image;
}

} // namespace tessary
