#pragma once

#include "TessaryShare/model/ShareModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QWidget>

namespace tessary {

class KitTextButton;
class PaintedListView;

// The picker's rows: the main chat, a new side chat, the account's side chats, then a spinner while
// they load or the retry row when they could not.
class ShareChatRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { main, newChat, chat, loading, retry };
    enum Role { KindRole = Qt::UserRole + 1, SelectedRole };

    explicit ShareChatRows(ShareModel* model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind kind(int row) const;
    // The destination a row stands for; none for the spinner and the retry row.
    std::optional<ShareModel::Destination> destination(int row) const;

private:
    void reset();
    void selectionMoved();
    bool selected(int row) const;

    void indexChats();

    ShareModel* model_;
    QHash<QUuid, int> rowOfChat_; // a chat's row, so moving the selection costs no search
    ShareModel::Destination shown_;
    bool tail_loading_ = false;
    bool tail_retry_ = false;
    bool unconfirmed_ = false;
};

// "Chats": where the share goes. Choosing a row sets the destination and closes the picker.
class ShareChatPicker : public QWidget {
    Q_OBJECT
public:
    explicit ShareChatPicker(ShareModel* model, QWidget* parent = nullptr);
    PaintedListView* list() const { return list_; }
    ShareChatRows* rows() const { return rows_; }
    // A row chosen, as a click or Return does.
    void choose(int row);

signals:
    void done();
    void retry();

private:
    ShareModel* model_;
    ShareChatRows* rows_;
    PaintedListView* list_;
};

} // namespace tessary
