#pragma once

#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/ListRows.h"
#include "TessaryCore/google/GmailInboxStore.h"

#include <QDateTime>

#include <functional>
#include <vector>

class QAbstractItemDelegate;

namespace tessary {

// The inbox's conversations as a list model over the inbox's rows, following the rows the inbox names:
// a page adds its rows, a new listing (first page, filter, search) resets.
class GmailRows : public ListRows {
    Q_OBJECT
public:
    enum Role { senderRole = Qt::UserRole + 1, initialsRole, subjectRole, snippetRole, dateRole, unreadRole };

    explicit GmailRows(const GmailInboxStore& inbox, QObject* parent = nullptr);

    const NativeGmailMessage* message(int row) const;
    // The clock and calendar of the date labels.
    void setClock(std::function<QDateTime()> now, DeviceCalendar device);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // True when the message carries the label "UNREAD".
    static bool isUnread(const NativeGmailMessage& message);
    // The time alone for today, else the abbreviated month and the day.
    static QString dateLabel(const QDateTime& date, const QDateTime& now, const DeviceCalendar& device);

private:
    const GmailInboxStore& inbox_;
    std::function<QDateTime()> now_;
    DeviceCalendar device_;
};

// Paints a conversation row: the sender's initials, the sender and date, the subject, the snippet
// and the unread dot. All rows share one height, so that a page appended never measures the rows
// already shown.
QAbstractItemDelegate* gmailMessagePainter(QObject* parent = nullptr);

} // namespace tessary
