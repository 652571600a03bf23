#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/ListRows.h"
#include "TessaryCore/messaging/SmsThreadStore.h"

#include <QDateTime>
#include <QPointer>

#include <QVBoxLayout>

#include <functional>

class QAbstractItemDelegate;

namespace tessary {

class SmsInboxStore;

// The space a conversation row keeps at its leading and trailing edges.
inline constexpr int smsRowInset = 20;

// What a list page says of its read under what it shows: a quiet line while it reads again over rows
// it keeps, a loading block while it has none, and a failure with "Try again" (greyed while reading).
struct SmsReadTexts {
    QString refreshing;
    QString loading;
    QString failed;
};
void addReadStatus(QVBoxLayout* lines, const SmsReadTexts& texts, bool loading, bool hasRows,
                   const std::optional<QString>& error, std::function<void()> retry);

// The block under a page's rows, rebuilt only when what it shows changes.
class SmsStatusBlock {
public:
    explicit SmsStatusBlock(QVBoxLayout* column) : column_(column) { }
    // The lines of a fresh block when `key` differs from what is shown (the block shown goes), else
    // null; once they are filled, `place` shows them.
    QVBoxLayout* rebuild(const QStringList& key);
    void place();

private:
    QVBoxLayout* column_;
    QPointer<QWidget> block_;
    QString key_;
};

namespace SmsRow {
enum Role {
    initialsRole = Qt::UserRole + 1,
    snippetRole,
    timeRole,
    unreadRole,
    outboundRole,
    senderRole,
    bodyRole,
    linksRole, // QStringList of "Open attachment N"
    footerRole,
    directionRole,
};
// The longest part of a body drawn: a text of a megabyte lays out in no time as its first pages.
constexpr qsizetype maxDrawnBody = 20000;
// Where a bubble row's links stand, in the row's own coordinates, in order.
std::vector<QRect> linkRects(const QRect& row, const QModelIndex& index);
} // namespace SmsRow

// The inbox's conversations as rows, following the store's row changes: title, time, snippet,
// initials and the unread dot.
class SmsThreadRows : public ListRows {
    Q_OBJECT
public:
    SmsThreadRows(const SmsInboxStore& inbox, std::function<QString()> assistantName, std::function<QDateTime()> now,
                  DeviceCalendar device, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const SmsInboxStore& inbox_;
    std::function<QString()> assistantName_;
    std::function<QDateTime()> now_;
    DeviceCalendar device_;
};

// Paints a conversation row: the avatar, the name or number with its time, two lines of snippet.
QAbstractItemDelegate* smsThreadPainter(QObject* parent = nullptr);

// A conversation's messages as bubbles, oldest first, following the store's row changes.
class SmsMessageRows : public ListRows {
    Q_OBJECT
public:
    SmsMessageRows(const SmsThreadStore& thread, std::function<QString()> assistantName, DeviceCalendar device,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The links of the row's message, by position.
    std::vector<SmsThreadStore::Attachment> attachments(int row) const;
    QString footer(const AssistantSMSMessage& message) const;

private:
    const SmsThreadStore& thread_;
    std::function<QString()> assistantName_;
    DeviceCalendar device_;
};

// Paints a bubble: who sent it, the text, its attachment links and the time with the delivery
// state. Heights follow the width (the text wraps).
QAbstractItemDelegate* smsMessagePainter(QObject* parent = nullptr);

} // namespace tessary
