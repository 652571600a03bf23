#pragma once

#include "Tessary/features/money/ui/MoneySheet.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/money/LinkMoneyStore.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class KitSegmentedControl;
class LinkTransactionPage;
class MiniDesignAction;
class NativeFinanceError;
class NativeFinanceLoading;
class NativeMoneyChart;
class PaintedListView;

// The transactions page's rows: a heading per day, newest day first, then that day's rows.
class MoneyTransactionRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { headerRole = Qt::UserRole + 1, amountRole, subtitleRole, idRole };

    explicit MoneyTransactionRows(const LinkMoneyStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void rebuild();
    const NativeMoneyTransaction* transaction(int row) const;

private:
    struct Row {
        QString date;
        const NativeMoneyTransaction* transaction = nullptr;
    };
    const LinkMoneyStore& store_;
    std::vector<Row> rows_;
};

// The month picker: a year from 1990 to the latest month's and a month; "Done" only up to the latest.
class NativeMoneyMonthPicker : public MoneySheet {
    Q_OBJECT
public:
    NativeMoneyMonthPicker(const QString& shown, const QString& latest, QWidget* parent = nullptr);
    QString chosen() const;
    QAbstractButton* doneButton() const { return done_; }

private:
    void refresh();
    QString latest_;
    QComboBox* year_;
    QComboBox* month_;
    QAbstractButton* done_;
};

// The filter sheet: account, category and direction of the listed transactions.
class LinkFilterSheet : public MoneySheet {
    Q_OBJECT
public:
    LinkFilterSheet(LinkMoneyStore& store, QWidget* parent = nullptr);

private:
    LinkMoneyStore& store_;
};

// The Link money screen on the accounts tab: the period controls, the balances, the month's
// spending chart, the transactions by day with search and filters; a transaction's page, with its
// question for the chat, goes over the Link screen in the mini app's page stack.
class NativeMoneyView : public QWidget {
    Q_OBJECT
public:
    struct Links {
        std::function<void(const QuibbHandoff&)> onAsk;
        std::function<void()> showConnection;
        QString assistantName = QStringLiteral("Quibb");
    };
    NativeMoneyView(LinkMoneyStore& store, Links links, QWidget* parent = nullptr);

    LinkMoneyStore& store() const { return store_; }
    MoneyTransactionRows& model() const { return *model_; }
    NativeMoneyChart* chart() const { return chart_; }
    QLabel* readOut() const { return readOut_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* monthButton() const { return month_; }
    PaintedListView* list() const { return list_; }
    QLabel* updatingLabel() const { return updating_; }
    const std::optional<QString>& openTransaction() const { return open_; }
    // The open transaction's page, if any.
    QWidget* detailPage() const;

    void openMonthPicker();
    void openFilters();
    void openDetail(const QString& transactionID);
    // Back to the month from a transaction's page, if one is open.
    void back();

private:
    void refresh();

    LinkMoneyStore& store_;
    Links links_;
    MoneyTransactionRows* model_;
    QWidget* access_;
    QPushButton* month_;
    QComboBox* currency_;
    QLabel* updating_;
    NativeFinanceError* error_;
    NativeFinanceLoading* loading_;
    QWidget* content_;
    QVBoxLayout* metrics_;
    QLabel* spent_;
    NativeMoneyChart* chart_;
    QLabel* readOut_;
    QLineEdit* search_;
    QLabel* empty_;
    PaintedListView* list_;
    QPointer<LinkTransactionPage> detail_;
    std::optional<QString> open_;
    bool filling_ = false;
};

// A transaction's page: what the money store holds of it, and its question for the chat.
class LinkTransactionPage : public MiniAppScrollPage {
    Q_OBJECT
public:
    LinkTransactionPage(LinkMoneyStore& store, QString transactionID, NativeMoneyView::Links links,
                        QWidget* parent = nullptr);

    QString title() const override;

private:
    void render();

    LinkMoneyStore& store_;
    QString id_;
    NativeMoneyView::Links links_;
    QVBoxLayout* body_;
};

} // namespace tessary
