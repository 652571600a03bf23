/*
 * Holds what a voice picker shows and changes: a stack of pages over a fixed root, a pending copy
 * of the preferences, the filters, and at most one sample that plays. Row lists and filter options
 * are worked out from the inputs on each request, so new inputs take effect as soon as the view
 * reads again. Choices are written to the pending copy alone, and changed tells the view to
 * reread. Moving between pages ends the sample and clears the filters before the new page settles.
 */
#include "Tessary/features/settings/AssistantVoiceSelectionStore.h"

#include "Tessary/features/settings/AssistantPreferencesRequests.h"
#include "TessaryCore/base/TextTrim.h"

#include <algorithm>
#include <set>

namespace tessary {

// root_ is worked out from pending_, not from value, which has been moved from by then; this
// relies on pending_ being declared before root_. The root is set once here, so a later choice
// that splits or joins the two voices does not change the page the picker rests on.
AssistantVoiceSelectionStore::AssistantVoiceSelectionStore(AssistantPreferences value, Inputs inputs, Audio audio,
                                                           QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), audio_(std::move(audio)), pending_(std::move(value)),
      root_(sharedVoiceID(pending_) ? Destination::common : Destination::more)
{
    // Preview buttons follow a live conversation as it starts and ends.
    if (audio_.watchLiveVoice)
        audio_.watchLiveVoice(this, [this] { emit changed(); });
}

AssistantVoiceSelectionStore::~AssistantVoiceSelectionStore() = default;

void AssistantVoiceSelectionStore::setInputs(Inputs inputs)
{
    // The pending choice, the filters and a running sample all stay, even when the new lists no
    // longer hold the voice concerned.
    inputs_ = std::move(inputs);
    emit changed();
}

// ---- navigation ----

void AssistantVoiceSelectionStore::push(Destination page)
{
    path_.append(page);
    pageChanged();
}

void AssistantVoiceSelectionStore::pop()
{
    // On the root page there is nothing to leave, so neither the filters nor the sample are
    // touched and no signal goes out.
    if (path_.isEmpty())
        return;
    path_.removeLast();
    pageChanged();
}

void AssistantVoiceSelectionStore::pageChanged()
{
    // The path is already updated here. A running sample makes this call emit changed while the
    // old filters are still set, so the emit at the end is the one that shows the settled page.
    // All pages share the three filters; left in place, a search typed for live voices would hide
    // rows among the call voices.
    stopPreview();
    search_.clear();
    accent_.clear();
    gender_.clear();
    emit changed();
}

QString AssistantVoiceSelectionStore::title(Destination page) const
{
    switch (page) {
    case Destination::common: return pending_.name + QStringLiteral("’s voice");
    case Destination::more: return QStringLiteral("More voice options");
    case Destination::live: return QStringLiteral("Live conversations");
    case Destination::call: return QStringLiteral("Calls on your behalf");
    }
    return {};
}

bool AssistantVoiceSelectionStore::done()
{
    stopPreview();
    const Destination page = currentPage();
    // Only a voice list opened from another page goes back. With root more and path [live], the
    // first call pops and returns false, and the next returns true. With root common and path
    // [more], the first call already returns true.
    if (!path_.isEmpty() && (page == Destination::live || page == Destination::call)) {
        pop();
        return false;
    }
    return true;
}

void AssistantVoiceSelectionStore::cancel()
{
    // pending_ is not rolled back, so discarding the choices is left to the caller.
    stopPreview();
}

// ---- pages ----

std::optional<QString> AssistantVoiceSelectionStore::pageError(Destination page) const
{
    switch (page) {
    case Destination::live: return inputs_.liveError;
    case Destination::call: return inputs_.callError;
    // Common rows need both lists, so either error matters here; when both are set, the live one
    // is shown.
    case Destination::common: return inputs_.liveError ? inputs_.liveError : inputs_.callError;
    case Destination::more: return std::nullopt;
    }
    return std::nullopt;
}

// A live voice is common when some call voice names it in live_voice_id. With live a and b, and
// calls x linked to a and y linked to nothing, the result is just a. The order is that of the live
// list, and two call voices linked to a still give one row.
std::vector<AssistantVoice> AssistantVoiceSelectionStore::commonVoices() const
{
    // Linked live ids are gathered once, so a long list is walked in linear time.
    std::set<QString> linked;
    for (const AssistantVoice& call : inputs_.calls)
        if (call.live_voice_id)
            linked.insert(*call.live_voice_id);
    std::vector<AssistantVoice> out;
    for (const AssistantVoice& live : inputs_.live)
        if (linked.count(live.id))
            out.push_back(live);
    return out;
}

bool AssistantVoiceSelectionStore::passes(const AssistantVoice& voice) const
{
    if (!search_.isEmpty()) {
        // Name and accent are searched as one text, so "ann b" finds a voice named Ann with the
        // accent British. A missing accent adds nothing to match.
        const QString haystack = voice.name + u' ' + voice.accent.value_or(QString());
        if (!haystack.contains(search_, Qt::CaseInsensitive))
            return false;
    }
    // An optional without a value differs from any string, so a voice with no accent drops out
    // once an accent is picked; gender below works the same way. Both comparisons are exact and
    // case-sensitive.
    if (!accent_.isEmpty() && voice.accent != accent_)
        return false;
    if (!gender_.isEmpty() && voice.gender != gender_)
        return false;
    return true;
}

std::vector<AssistantVoice> AssistantVoiceSelectionStore::rows(Destination page) const
{
    std::vector<AssistantVoice> out;
    if (page == Destination::more)
        return out;
    const std::vector<AssistantVoice> common =
        page == Destination::common ? commonVoices() : std::vector<AssistantVoice>{};
    // All three choices are lvalues of the same const type, so list refers to the chosen vector
    // without copying it. The common voices need the named local above to stay alive through the
    // loop.
    const std::vector<AssistantVoice>& list = page == Destination::live   ? inputs_.live
                                              : page == Destination::call ? inputs_.calls
                                                                          : common;
    for (const AssistantVoice& voice : list)
        if (passes(voice))
            out.push_back(voice);
    return out;
}

bool AssistantVoiceSelectionStore::isChosen(const AssistantVoice& voice, Destination page) const
{
    switch (page) {
    case Destination::live: return voice.id == pending_.live_voice_id;
    case Destination::call: return voice.id == pending_.voice_id;
    // When the preferences have no shared voice, the empty optional equals no id and no common row
    // is marked.
    case Destination::common: return sharedVoiceID(pending_) == std::optional<QString>(voice.id);
    case Destination::more: return false;
    }
    return false;
}

void AssistantVoiceSelectionStore::select(const AssistantVoice& voice, Destination page)
{
    if (page == Destination::live) {
        pending_.live_voice_id = voice.id;
    } else if (page == Destination::call) {
        pending_.voice_id = voice.id;
    } else if (page == Destination::common) {
        // One choice sets both ids, so the call voice linked to this live voice is looked up
        // first. If x and y both link to a, choosing a takes x, the earlier one in the list.
        // Without a link, neither id changes and no signal is sent, so a half-made pair cannot
        // arise.
        const auto twin = std::find_if(inputs_.calls.begin(), inputs_.calls.end(),
                                       [&](const AssistantVoice& call) { return call.live_voice_id == voice.id; });
        if (twin == inputs_.calls.end())
            return;
        pending_.live_voice_id = voice.id;
        pending_.voice_id = twin->id;
    }
    emit changed();
}

QString AssistantVoiceSelectionStore::moreLiveName() const
{
    return AssistantVoiceRules::voiceName(pending_.live_voice_id, inputs_.live);
}

QString AssistantVoiceSelectionStore::moreCallName() const
{
    return AssistantVoiceRules::voiceName(pending_.voice_id, inputs_.calls);
}

// ---- filters ----

void AssistantVoiceSelectionStore::setSearch(const QString& text)
{
    search_ = text;
    emit changed();
}

void AssistantVoiceSelectionStore::setAccent(const QString& value)
{
    accent_ = value;
    emit changed();
}

void AssistantVoiceSelectionStore::setGender(const QString& value)
{
    gender_ = value;
    emit changed();
}

std::vector<AssistantVoiceSelectionStore::Option> AssistantVoiceSelectionStore::accentOptions() const
{
    std::set<QString> distinct; // QString orders by UTF-16 code units: upper case before lower case
    for (const AssistantVoice& voice : inputs_.calls)
        if (voice.accent)
            distinct.insert(*voice.accent);
    // The first option carries an empty value, which passes() takes as no filter. The accents come
    // from the call voices, whichever page asks.
    std::vector<Option> out{{QStringLiteral("All accents"), QString()}};
    for (const QString& accent : distinct)
        out.push_back({accent, accent});
    return out;
}

std::vector<AssistantVoiceSelectionStore::Option> AssistantVoiceSelectionStore::genderOptions() const
{
    std::set<QString> distinct;
    for (const AssistantVoice& voice : inputs_.calls)
        if (voice.gender)
            distinct.insert(*voice.gender);
    std::vector<Option> out{{QStringLiteral("All genders"), QString()}};
    // Only the label is capitalised. The value stays as the voice has it, because passes()
    // compares it exactly.
    for (const QString& gender : distinct)
        out.push_back({AssistantVoiceRules::capitalizedWords(gender), gender});
    return out;
}

QString AssistantVoiceSelectionStore::rowTitle(const AssistantVoice& voice)
{
    const bool isDefault = voice.id == u"cedar" || voice.id == u"openai-Cedar";
    return isDefault ? voice.name + QStringLiteral(" · Default") : voice.name;
}

std::optional<QString> AssistantVoiceSelectionStore::rowDetails(const AssistantVoice& voice)
{
    QStringList parts;
    // Blank parts are left out so no stray separator shows: "British" and "female" give "British ·
    // female", while a blank accent gives "female" alone.
    for (const std::optional<QString>& part : {voice.accent, voice.gender})
        if (part && !trimmedWhitespaceAndNewlines(*part).isEmpty())
            parts << *part;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QUrl> AssistantVoiceSelectionStore::previewURL(const AssistantVoice& voice)
{
    if (!voice.preview_audio_url)
        return std::nullopt;
    const QUrl url(*voice.preview_audio_url, QUrl::StrictMode);
    // Exactly "https" as written, a host, and nothing of a user's credentials.
    if (!url.isValid() || !voice.preview_audio_url->startsWith(QStringLiteral("https:")) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || voice.preview_audio_url->section(u'/', 2, 2).contains(u'@'))
        return std::nullopt;
    return url;
}

// ---- samples ----

bool AssistantVoiceSelectionStore::previewsEnabled() const
{
    // Without a liveVoiceIdle callback, previews stay enabled.
    return !audio_.liveVoiceIdle || audio_.liveVoiceIdle();
}

void AssistantVoiceSelectionStore::togglePreview(const AssistantVoice& voice, const QUrl& url)
{
    if (!previewsEnabled())
        return;
    // A second press on the voice that is playing only stops it.
    if (playing_ == voice.id) {
        stopPreview();
        return;
    }
    if (audio_.stopCallPlayback)
        audio_.stopCallPlayback();
    // The old sample goes through stopPreview() rather than being overwritten, since assigning to
    // player_ would delete the old media at once instead of deferring it.
    stopPreview();
    audioError_.reset();
    if (!audio_.media) {
        emit changed();
        return;
    }
    player_ = audio_.media(url);
    playing_ = voice.id;
    if (player_) {
        // The captured pointer is only compared with player_, never dereferenced, so a signal from
        // media that has since been replaced is ignored.
        CallRecordingMedia* media = player_.get();
        connect(media, &CallRecordingMedia::statusChanged, this, [this, media] {
            if (player_.get() == media)
                mediaStatusChanged();
        });
        connect(media, &CallRecordingMedia::ended, this, [this, media] {
            if (player_.get() == media)
                stopPreview();
        });
        // The media may have become ready or failed before the connections were made, so its
        // present status is handled once by hand.
        mediaStatusChanged();
    }
    emit changed();
}

void AssistantVoiceSelectionStore::mediaStatusChanged()
{
    if (!player_)
        return;
    if (player_->status() == CallRecordingMedia::Status::failed) {
        // The text is set before the stop, so the changed emitted there already shows it.
        // stopPreview() leaves audioError_ alone and empties player_, which is why nothing below
        // may run afterwards.
        audioError_ = QString::fromLatin1(sampleFailedText);
        stopPreview();
        return;
    }
    if (player_->status() == CallRecordingMedia::Status::ready)
        player_->play(1.0f);
}

void AssistantVoiceSelectionStore::stopPreview()
{
    // With nothing to stop there is no signal, so callers can stop without asking first.
    if (!player_ && !playing_)
        return;
    if (player_) {
        // Disconnecting comes before pausing, so nothing the media emits while it pauses can lead
        // back into this store.
        player_->disconnect(this);
        player_->pause();
        // The media may be the one reporting right now: it goes once its signal has returned.
        player_.release()->deleteLater();
    }
    playing_.reset();
    emit changed();
}

} // namespace tessary
