#pragma once

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tessary {

// Tells the opener once each time a store's lost-access flag turns true.
class AccessLostEdge {
public:
    void update(bool revoked, const std::function<void()>& lost)
    {
        if (revoked && !was_ && lost)
            lost();
        was_ = revoked;
    }

private:
    bool was_ = false;
};

// A work-tool page's screen, over the work tools' session.
using WorkToolScreen = MiniAppScreenOf<WorkToolsSession>;

// A screen of one entry, read on every appearance of its page, again after "Try again" and after an
// account change: its key is the token and a revision that "Try again" raises.
class WorkToolEntryScreen : public WorkToolScreen {
    Q_OBJECT
public:
    using WorkToolScreen::WorkToolScreen;

    // Raises the revision: the read starts again.
    void retry();

    QString readKey() const override;
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

protected:
    // Starts the read for the session's token; `cancel` fires when the key changes or the page goes.
    virtual void startLoad(const QString& token, CancellationToken cancel) = 0;

private:
    int revision_ = 0;
};

// A work-tool screen over one store of its own, made with the screen and reset with its account. A
// store that can find its access gone tells the screen's opener once each time it does.
template <typename Store, typename Base = WorkToolScreen>
class WorkToolStoreScreen : public Base {
public:
    const Store& store() const { return *store_; }

protected:
    // The store is `Store(args…, this)`.
    template <typename... Args>
    WorkToolStoreScreen(WorkToolsSession& session, std::function<void()> onAccessLost, Args&&... args)
        : Base(session), store_(new Store(std::forward<Args>(args)..., this)), onAccessLost_(std::move(onAccessLost))
    {
        QObject::connect(store_, &ChangeNotifier::changed, this, [this] { storeChanged(); });
    }

    virtual void storeChanged()
    {
        if constexpr (requires(const Store& store) { store.accessRevoked(); })
            accessLost_.update(store_->accessRevoked(), onAccessLost_);
    }
    void accountReset() override { store_->reset(); }

    // What a page opened over this one calls when it finds the access gone: this store loses it too
    // (`lose`), and this screen's opener is told.
    std::function<void()> passAccessLost(void (Store::*lose)()) const
    {
        const QPointer<const WorkToolStoreScreen> self(this);
        return [self, lose] {
            if (!self)
                return;
            (self->store_->*lose)();
            if (self->onAccessLost_)
                self->onAccessLost_();
        };
    }

    // The row `index` of `rows`, or none past either end.
    template <typename Row>
    static const Row* rowAt(const std::vector<Row>& rows, int index)
    {
        return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
    }

    Store* const store_;

private:
    std::function<void()> onAccessLost_;
    AccessLostEdge accessLost_;
};

// A list page's screen: its first page read for the session's account, the next pages on request,
// and a search; what its store loaded is current while the store's key is the screen's.
template <typename Store>
class WorkToolListScreen : public WorkToolStoreScreen<Store> {
public:
    const QString& query() const { return query_; }
    // What is loaded answers the filters shown.
    bool current() const { return hasRead(this->readKey()); }
    bool hasRead(const QString& key) const override { return this->store_->loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override { load(false, !again, std::move(cancel)); }

protected:
    using WorkToolStoreScreen<Store>::WorkToolStoreScreen;

    // The first page (`more` false) or the next; `skipIfLoaded` keeps what answers the key already.
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {})
    {
        if (const auto token = this->session().token())
            loadFor(*token, more, skipIfLoaded, std::move(cancel));
    }
    virtual void loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel) = 0;
    void accountReset() override
    {
        WorkToolStoreScreen<Store>::accountReset();
        query_.clear();
    }
    // A filter the backend answers: the page draws it and reads its key.
    template <typename Value>
    void refilter(Value& filter, const Value& value)
    {
        if (filter == value)
            return;
        filter = value;
        emit this->changed();
        this->runKeyed();
    }

    QString query_;
};

// An entry page's screen over its store: the page draws again whenever the store moves.
template <typename Store>
class WorkToolEntryScreenOf : public WorkToolStoreScreen<Store, WorkToolEntryScreen> {
protected:
    using WorkToolStoreScreen<Store, WorkToolEntryScreen>::WorkToolStoreScreen;

    void storeChanged() override
    {
        WorkToolStoreScreen<Store, WorkToolEntryScreen>::storeChanged();
        emit this->changed();
    }
};

} // namespace tessary
