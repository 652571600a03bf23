/*
 * Runs the form behind a vault request link as a small state machine keyed on a state text.
 * Opening and submitting both go through the same send callback, and their replies meet in apply,
 * which replaces the draft and state, while errors meet in handleFailure. What the window shows is
 * derived from the state together with the preset or code request held, not stored separately.
 * Changes are announced through changed(), and a code request takes precedence over a preset
 * throughout.
 */
#include "Tessary/features/vaultrequest/NativeVaultRequestScreen.h"

#include "Tessary/api/NativeVaultPublicClient.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/UuidText.h"

#include <stdexcept>

namespace tessary {

NativeVaultRequestScreen::NativeVaultRequestScreen(NativeVaultRequestLink link, Send send, Icon icon, QObject* parent)
    : MiniAppScreen(parent), link_(std::move(link)), send_(std::move(send)), icon_(std::move(icon))
{
}

// Both arguments are ignored. The flag is set before the answer arrives, so hasRead() is true even
// if the opening fails, and a retry has to call load() itself. QCoro tasks start at once, so the
// load runs although its task is dropped.
void NativeVaultRequestScreen::read(bool, CancellationToken)
{
    // The open is the form's own: it ends with the form, not when the form is hidden.
    opened_ = true;
    load();
}

// This is not a coroutine, so with no icon source the exception leaves the call itself rather than
// the returned task.
QCoro::Task<QByteArray> NativeVaultRequestScreen::icon(QString path, AppEnvironment environment,
                                                       CancellationToken cancel) const
{
    if (!icon_)
        throw std::runtime_error("no icon");
    return icon_(std::move(path), environment, std::move(cancel));
}

NativeVaultRequestScreen::~NativeVaultRequestScreen()
{
    lifetime_.cancel();
}

NativeVaultItem NativeVaultRequestScreen::blankDraft()
{
    NativeVaultItem item;
    item.kind = QStringLiteral("custom");
    return item;
}

void NativeVaultRequestScreen::setDraft(NativeVaultItem draft)
{
    // An equal draft raises no signal, so a view that writes back what it was just given does not
    // start another round.
    if (draft == draft_)
        return;
    draft_ = std::move(draft);
    emit changed();
}

void NativeVaultRequestScreen::setCode(QString code)
{
    if (code == code_)
        return;
    code_ = std::move(code);
    emit changed();
}

// Sending without a title means open. Because the state becomes "loading" first, even a form that
// was ready ends in "error" if this opening fails, unless the failure says saved or expired.
QCoro::Task<> NativeVaultRequestScreen::load()
{
    // A newer opening (the retry) makes this one's answer stale.
    state_ = QStringLiteral("loading");
    auto request = send_(link_, std::nullopt, {}, lifetime_);
    co_await opening_.run(
        std::move(request), lifetime_, [this](const NativeVaultRequestResponse& reply) { apply(reply); },
        [this](const std::exception_ptr& error) -> std::optional<QString> {
            handleFailure(error);
            return std::nullopt;
        });
}

void NativeVaultRequestScreen::apply(const NativeVaultRequestResponse& reply)
{
    state_ = reply.state;
    // A reply without a code request keeps the earlier one, which is why the window title stays
    // "Verification code" after the code was submitted.
    if (reply.verification)
        verification_ = reply.verification;
    code_.clear();
    // The form needs the preset and its fields together. A ready reply lacking either, with no
    // code request held, leaves a blank draft and content() reports failed.
    if (state_ == u"ready" && reply.preset && reply.fields) {
        preset_ = reply.preset;
        NativeVaultItem item;
        item.title = reply.title.value_or(reply.preset->label);
        item.kind = reply.preset->kind;
        item.fields = *reply.fields;
        item.template_ = reply.preset->id;
        draft_ = std::move(item);
    } else {
        draft_ = blankDraft();
        preset_.reset();
    }
    emit changed();
}

// Rethrows the error to learn its type. Other exceptions, and a null pointer, leave the kind empty
// and are treated as a general failure.
void NativeVaultRequestScreen::handleFailure(const std::exception_ptr& error)
{
    std::optional<NativeVaultPublicFailure::Kind> kind;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NativeVaultPublicFailure& failure) {
        kind = failure.kind();
    } catch (...) {
    }
    if (kind == NativeVaultPublicFailure::Kind::saved) {
        state_ = QStringLiteral("saved");
        clearSecrets();
    } else if (kind == NativeVaultPublicFailure::Kind::expired) {
        // Saved and expired are final, so the secrets go. A general failure on a ready form
        // changes neither state nor draft, and what was typed can be sent again.
        state_ = QStringLiteral("expired");
        clearSecrets();
    } else if (state_ != u"ready") {
        state_ = QStringLiteral("error");
    }
    emit changed();
}

void NativeVaultRequestScreen::clearSecrets()
{
    bool wiped = false;
    for (NativeVaultField& field : draft_.fields) {
        if ((field.concealed || field.role == u"username") && field.value) {
            field.value.reset();
            wiped = true;
        }
    }
    if (wiped)
        emit changed();
}

// Fields are matched by label and the first match decides, so a second field with the same label
// is not looked at. A value of blanks counts as missing.
bool NativeVaultRequestScreen::isSatisfied(const NativeVaultPreset::Field& field) const
{
    if (field.optional)
        return true;
    for (const NativeVaultField& held : draft_.fields)
        if (held.label == field.label)
            return held.value && !trimmedWhitespaceAndNewlines(*held.value).isEmpty();
    return false;
}

bool NativeVaultRequestScreen::canSubmit() const
{
    if (verification_)
        return verification_->accepts(code_);
    if (!preset_)
        return false;
    // The title needs some visible text and at most 120 graphemes, counted with its outer spaces.
    // Asking for 121 is enough to tell 120, which passes, from anything longer.
    if (trimmedWhitespaceAndNewlines(draft_.title).isEmpty() || graphemePrefix(draft_.title, 121).count > 120)
        return false;
    for (const NativeVaultPreset::Field& field : preset_->fields)
        if (!isSatisfied(field))
            return false;
    return true;
}

// Sends the code or the draft, then settles the outcome. The busy flag keeps a second press from
// sending again while the first is under way, and is lifted on each path where the form still
// exists.
QCoro::Task<> NativeVaultRequestScreen::submit()
{
    if (busy_ || !canSubmit())
        co_return;
    busy_ = true;
    error_.reset();
    emit changed();
    std::vector<NativeVaultField> values;
    QString title;
    if (verification_) {
        values.push_back(NativeVaultField{uuidLower(QUuid::createUuid()), QStringLiteral("Code"),
                                          QStringLiteral("text"), false, code_, std::nullopt});
    } else {
        values = draft_.fields;
        title = draft_.presetTitle();
    }
    // Noted before waiting, so that the error text fits what was sent even if the code request
    // changes meanwhile.
    const bool coded = verification_.has_value();
    // The title is passed even when empty, as it is for a code, and that marks a submission. The
    // fresh token keeps the destructor's cancel from reaching it.
    auto request = send_(link_, title, std::move(values), CancellationToken());
    auto reply = co_await guardedAwait(this, std::move(request));
    // The form may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!reply.ownerAlive())
        co_return;
    if (reply.failed()) {
        // Whether the submission landed: the request, opened again, says.
        auto again = send_(link_, std::nullopt, {}, CancellationToken());
        auto reopened = co_await guardedAwait(this, std::move(again));
        if (!reopened.ownerAlive())
            co_return;
        // A state other than ready, such as "saved", means the request has moved on, and that
        // reply is shown. If it is still ready or cannot be opened, the first failure is reported
        // and the draft is not replaced by the reopened one.
        if (reopened && !reopened.failed() && reopened->state != u"ready") {
            apply(*reopened);
        } else {
            handleFailure(reply.failure());
            error_ = coded ? QStringLiteral(
                         "Could not confirm submission. Check the code and try again; this request can be "
                         "used only once.")
                           : QStringLiteral("Check the fields and try again.");
        }
    } else if (reply) {
        apply(*reply);
    }
    busy_ = false;
    emit changed();
}

NativeVaultRequestScreen::Content NativeVaultRequestScreen::content() const
{
    if (state_ == u"ready" && verification_)
        return Content::verification;
    if (state_ == u"ready" && preset_)
        return Content::preset;
    if (state_ == u"loading")
        return Content::loading;
    if (state_ == u"saved")
        return Content::saved;
    if (state_ == u"filled")
        return Content::filled;
    if (state_ == u"page_changed")
        return Content::pageChanged;
    if (state_ == u"outcome_uncertain")
        return Content::outcomeUncertain;
    if (state_ == u"expired")
        return Content::expired;
    // Catches "error", state texts not listed above, and a ready state with nothing to fill in.
    return Content::failed;
}

QString NativeVaultRequestScreen::navigationTitle() const
{
    if (verification_)
        return QStringLiteral("Verification code");
    if (state_ == u"ready")
        return draft_.title;
    return QStringLiteral("Vault");
}

// Loading has a heading too; just the two forms give an empty one. Filled and uncertain share
// their heading, and detail() tells them apart. With no default, a compiler can warn when a new
// content is left out.
QString NativeVaultRequestScreen::heading() const
{
    switch (content()) {
    case Content::saved: return QStringLiteral("Saved to vault");
    case Content::filled: return QStringLiteral("Code submitted");
    case Content::pageChanged: return QStringLiteral("The verification page changed");
    case Content::outcomeUncertain: return QStringLiteral("Code submitted");
    case Content::expired: return QStringLiteral("This link has expired");
    case Content::failed: return QStringLiteral("Couldn’t open this link.");
    case Content::loading: return QStringLiteral("Opening Vault…");
    case Content::verification:
    case Content::preset: break;
    }
    return {};
}

QString NativeVaultRequestScreen::detail() const
{
    switch (content()) {
    case Content::filled: return QStringLiteral("Quibb will try to continue. You can return to your conversation.");
    case Content::pageChanged: return QStringLiteral("Return to Quibb to continue from the current page.");
    case Content::outcomeUncertain:
        return QStringLiteral("We couldn’t confirm the result. Return to Quibb so it can check the website.");
    default: break;
    }
    return {};
}

QString NativeVaultRequestScreen::actionTitle() const
{
    return content() == Content::verification ? QStringLiteral("Continue") : QStringLiteral("Save to vault");
}

bool NativeVaultRequestScreen::actionEnabled() const
{
    if (busy_)
        return false;
    // This content implies a code request is held, so it can be read without a check.
    if (content() == Content::verification)
        return verification_->accepts(code_);
    return canSubmit();
}

} // namespace tessary
