/*
 * Keeps a list of words in step with the vocabulary API. A load replaces the list, while each edit
 * builds a complete new list and passes it to save(), so the words on show change only once the
 * API has answered. A failed save locks further edits until a load succeeds. The texts and flags
 * for the view are worked out from this state on demand.
 */
#include "Tessary/features/dictation/DictationVocabularyStore.h"

#include "Tessary/api/DictationVocabularyAPI.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"

namespace tessary {

namespace {

// Words that read the same are the same word, however their accents were composed.
bool sameWord(const QString& a, const QString& b)
{
    // An "é" held as one code point equals "e" plus a combining accent, but case still counts:
    // "Ada" and "ada" differ.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

DictationVocabularyStore::DictationVocabularyStore(DictationVocabularyAPI* api,
                                                   std::function<std::optional<QString>()> token, QObject* parent)
    : ChangeNotifier(parent), api_(api), token_(std::move(token))
{
    read_.account(token_);
}

QCoro::Task<> DictationVocabularyStore::load()
{
    // A failed save is no bar here, because loading is the way out of that lock.
    if (busy() || editing_)
        co_return;
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    auto request = api_->vocabulary(*token);
    co_await read_.run(
        std::move(request), {},
        [this](DictationVocabulary& answer) {
            words_ = std::move(answer.words);
            loaded_ = true;
            saveFailed_ = false;
            leaveEmptyEditMode();
        },
        [this](const std::exception_ptr&) {
            leaveEmptyEditMode();
            // The words from the last load stay. An unconfirmed save takes precedence, so a failed
            // refresh doesn't hide it.
            return std::optional<QString>(saveFailed_ ? saveFailureMessage()
                                          : loaded_   ? QStringLiteral("Showing your last loaded words.")
                                                      : QStringLiteral("Check your connection and try again."));
        });
}

void DictationVocabularyStore::leaveEmptyEditMode()
{
    if (words_.empty())
        listEditMode_ = false;
}

void DictationVocabularyStore::save(std::vector<QString> words)
{
    // Callers send the complete list, so one built before the first load would lack the words
    // already stored.
    if (busy() || saveFailed_ || !loaded_)
        return;
    const std::optional<QString> token = token_();
    if (!token)
        return;
    saving_ = true;
    saveFailed_ = false;
    read_.setError(std::nullopt);
    emit changed();
    auto request = api_->saveVocabulary(std::move(words), *token);
    runSave(std::move(request));
}

QCoro::Task<> DictationVocabularyStore::runSave(QCoro::Task<std::vector<QString>> request)
{
    // A save cut short while the account stays is a failed save; one for another account only ends.
    auto keep = [this](std::vector<QString>& stored) {
        // The list in the answer is taken, not the one that was sent.
        words_ = std::move(stored);
        leaveEmptyEditMode();
    };
    // The words stay as they were before the edit, and the lock stops another edit from building
    // on a list that may be out of date.
    auto lock = [this](const std::exception_ptr&) {
        saveFailed_ = true;
        leaveEmptyEditMode();
        return std::optional<QString>(saveFailureMessage());
    };
    auto saving = read_.act(std::move(request), {}, std::move(keep), std::move(lock));
    // The store may be destroyed during this wait, so no member may be touched until ownerAlive()
    // has been checked.
    auto saved = co_await guardedAwait(this, std::move(saving));
    if (!saved.ownerAlive())
        co_return;
    saving_ = false;
    emit changed();
}

void DictationVocabularyStore::beginEditing(std::optional<QString> word)
{
    if (busy() || saveFailed_)
        return;
    // Kept apart from the text being typed so that commitWord() can still find the entry; without
    // a value, the word is added.
    original_ = word;
    word_ = word.value_or(QString());
    editing_ = true;
    emit changed();
}

void DictationVocabularyStore::commitWord()
{
    std::vector<QString> next;
    if (original_) {
        next = words_;
        for (QString& entry : next) {
            if (sameWord(entry, *original_))
                entry = word_;
        }
    } else {
        next = words_;
        next.push_back(word_);
    }
    assign(editing_, false);
    save(std::move(next));
}

void DictationVocabularyStore::deleteWord(const QString& word)
{
    std::vector<QString> next;
    for (const QString& entry : words_) {
        if (!sameWord(entry, word))
            next.push_back(entry);
    }
    save(std::move(next));
}

// Rows index the current list. Survivors are copied out, so positions don't shift midway: rows 0
// and 2 of four leave 1 and 3. A row out of range removes nothing.
void DictationVocabularyStore::deleteAt(const std::set<qsizetype>& rows)
{
    std::vector<QString> next;
    for (qsizetype i = 0; i < static_cast<qsizetype>(words_.size()); ++i) {
        if (!rows.contains(i))
            next.push_back(words_[static_cast<size_t>(i)]);
    }
    save(std::move(next));
}

void DictationVocabularyStore::retry()
{
    // A failed edit is not sent again; it has to be made anew after the reload.
    load();
}

void DictationVocabularyStore::sceneBecameActive()
{
    // Not while the editor is open: the list must not change under it.
    load();
}

DictationVocabularyStore::Area DictationVocabularyStore::area() const
{
    // Once loaded, the list stays on show through later refreshes, even failed ones.
    if (!loaded_)
        return busy() ? Area::loading : Area::notLoaded;
    return words_.empty() ? Area::empty : Area::list;
}

bool DictationVocabularyStore::addEnabled() const
{
    return loaded_ && !busy() && !saveFailed_ && static_cast<qsizetype>(words_.size()) < wordLimit;
}

QString DictationVocabularyStore::addTitle() const
{
    return words_.empty() ? QStringLiteral("Add your first word") : QStringLiteral("Add a word");
}

QString DictationVocabularyStore::addHint() const
{
    return static_cast<qsizetype>(words_.size()) < wordLimit ? QStringLiteral("Add a name or term")
                                                             : QStringLiteral("You can save up to 100 words.");
}

bool DictationVocabularyStore::saveEnabled() const
{
    // Spaces alone are no word, yet spaces around one use up the limit, since the count reads the
    // untrimmed text.
    return !word_.trimmed().isEmpty() && characterCount() <= characterLimit;
}

qsizetype DictationVocabularyStore::characterCount() const
{
    // Counts what the reader sees as characters: "e" plus a combining accent is one, though the
    // string holds two units.
    return graphemeCount(word_);
}

QString DictationVocabularyStore::counterText() const
{
    return QString::number(characterCount()) + QStringLiteral(" / 80 characters");
}

std::optional<QString> DictationVocabularyStore::status() const
{
    if (busy())
        return saving_ ? QStringLiteral("Saving…") : QStringLiteral("Refreshing…");
    if (!error())
        return QStringLiteral("Up to date");
    return std::nullopt;
}

QString DictationVocabularyStore::noticeTitle() const
{
    // Tested first because a save can only fail after a load, so loaded_ would otherwise report it
    // as a failed refresh.
    if (saveFailed_)
        return QStringLiteral("Couldn’t save");
    return loaded_ ? QStringLiteral("Couldn’t refresh") : QStringLiteral("Couldn’t load vocabulary");
}

QString DictationVocabularyStore::noticeMessage() const
{
    return error().value_or(QStringLiteral("Try loading your words again."));
}

QString DictationVocabularyStore::noticeButton() const
{
    return saveFailed_ ? QStringLiteral("Refresh words") : QStringLiteral("Try again");
}

QString DictationVocabularyStore::countHeader() const
{
    const auto count = static_cast<qsizetype>(words_.size());
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

QString DictationVocabularyStore::editorTitle() const
{
    return original_ ? QStringLiteral("Edit Word") : QStringLiteral("Add Word");
}

QString DictationVocabularyStore::saveFailureMessage()
{
    return QStringLiteral("Your changes weren’t confirmed. Refresh your words before trying again.");
}

} // namespace tessary
