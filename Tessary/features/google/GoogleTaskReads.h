#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/google/NativeGoogleTasksModel.h"

namespace tessary {

// A task's page reads its task again on each appearance; leaving the page drops that read.
class TaskDetailRead : public MiniAppRead {
public:
    explicit TaskDetailRead(NativeGoogleTaskDetailModel& store) : store_(store) { }

    QString readKey() const override { return store_.control()->task().id; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool, CancellationToken cancel) override { store_.refresh(std::move(cancel)); }

private:
    NativeGoogleTaskDetailModel& store_;
};

// The parent task's page reads the parent on each appearance.
class ParentTaskRead : public MiniAppRead {
public:
    ParentTaskRead(NativeGoogleParentTaskModel& store, QString id) : store_(store), id_(std::move(id)) { }

    QString readKey() const override { return id_; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool, CancellationToken cancel) override { store_.load(std::move(cancel)); }

private:
    NativeGoogleParentTaskModel& store_;
    QString id_;
};

} // namespace tessary
