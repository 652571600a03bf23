#pragma once

#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tessary {

class DictationVocabularyAPI;

// The personal vocabulary screen's state and rules. The list shown is always the one the backend
// last returned: nothing changes on screen before the backend confirms it, and after a save it
// did not confirm every change is refused until a load succeeds. The session token read when a
// request starts is its generation: an answer for another token is dropped. One request at a
// time. Main thread.
class DictationVocabularyStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr int wordLimit = 100;
    static constexpr int characterLimit = 80;

    enum class Area { loading, notLoaded, empty, list };

    // `token` reads the signed-in session's token at the moment of asking.
    DictationVocabularyStore(DictationVocabularyAPI* api, std::function<std::optional<QString>()> token,
                             QObject* parent = nullptr);

    const std::vector<QString>& words() const { return words_; }
    bool loaded() const { return loaded_; }
    bool busy() const { return read_.busy() || saving_; }
    bool saving() const { return saving_; }
    bool saveFailed() const { return saveFailed_; }
    const std::optional<QString>& error() const { return read_.error(); }
    bool editing() const { return editing_; }
    const std::optional<QString>& original() const { return original_; }
    const QString& word() const { return word_; }
    void setWord(const QString& word) { assign(word_, word); }
    bool listEditMode() const { return listEditMode_; }
    void setListEditMode(bool on) { assign(listEditMode_, on); }

    QCoro::Task<> load();
    void save(std::vector<QString> words);
    void beginEditing(std::optional<QString> word);
    void commitWord();
    void cancelEditing() { assign(editing_, false); }
    void deleteWord(const QString& word);
    void deleteAt(const std::set<qsizetype>& rows);
    void retry();
    // The window came to the front.
    void sceneBecameActive();

    // ---- what the screen shows ----
    Area area() const;
    bool addEnabled() const;
    QString addTitle() const;
    bool addIsPrimary() const { return words_.empty(); }
    QString addHint() const;
    bool rowsEnabled() const { return !busy() && !saveFailed_; }
    bool saveEnabled() const;
    qsizetype characterCount() const;
    QString counterText() const;
    // The status line's text: "Saving…", "Refreshing…", "Up to date" or none.
    std::optional<QString> status() const;
    bool statusBusy() const { return busy(); }
    QString noticeTitle() const;
    QString noticeMessage() const;
    QString noticeButton() const;
    QString countHeader() const;
    QString editorTitle() const;

    static QString saveFailureMessage();

private:
    QCoro::Task<> runSave(QCoro::Task<std::vector<QString>> request);
    // A current answer of either request: an emptied list leaves the list's edit mode.
    void leaveEmptyEditMode();

    DictationVocabularyAPI* api_;
    std::function<std::optional<QString>()> token_;
    std::vector<QString> words_;
    bool loaded_ = false;
    bool saving_ = false;
    bool saveFailed_ = false;
    bool editing_ = false;
    std::optional<QString> original_;
    QString word_;
    bool listEditMode_ = false;
    StoreRead read_{this};
};

} // namespace tessary
