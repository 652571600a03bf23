#pragma once

#include "TessaryCore/vault/VaultRecords.h"
#include "TessaryCore/vault/NativeVaultSecret.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace tessary {

class VaultListScreen;
class VaultSession;

// One field of an item: its label, its value (eight bullets while a concealed value is hidden),
// reveal for a concealed field and copy for every field. A revealed value lives only in this row's
// holder and is wiped when the row goes, the account changes or the window stops being active;
// no accessible name ever carries it.
class NativeVaultFieldView : public QWidget {
    Q_OBJECT
public:
    NativeVaultFieldView(VaultListScreen& screen, QString itemID, NativeVaultField field, QWidget* parent = nullptr);
    ~NativeVaultFieldView() override;

    const NativeVaultSecret& secret() const { return secret_; }
    QString shownValue() const;
    QToolButton* revealButton() const { return reveal_; }
    QToolButton* copyButton() const { return copy_; }
    // The line under the value: loading, a failure, or that a plain value was copied.
    QLabel* statusLine() const { return status_; }

    void reveal();
    void copy();
    // Forgets what was revealed, copied or failed; a request in flight applies nothing.
    void clearSecret() { secret_.clear(); }

    static QString bullets() { return QStringLiteral("••••••••"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ask(bool copy);
    void render();

    VaultListScreen& screen_;
    VaultSession& session_;
    QString itemID_;
    NativeVaultField field_;
    std::unique_ptr<NativeVaultSecret> ownedSecret_;
    NativeVaultSecret& secret_;
    QLabel* value_;
    QToolButton* reveal_ = nullptr;
    QToolButton* copy_;
    QLabel* status_;
    // A plain value was copied; until the window leaves use or the account changes.
    bool plainCopied_ = false;
};

} // namespace tessary
