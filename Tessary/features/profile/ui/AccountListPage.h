#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tessary {

class MiniDesignLabel;

// The page of the account screens: sections stacked in a scrolling column of the form width over the
// painted background. A section is an optional header, a rounded panel of rows and an optional footer.
class AccountListPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountListPage(QWidget* parent = nullptr);
    // A new page that fills the whole of `screen`.
    static AccountListPage* filling(QWidget* screen);

    // Adds a section holding `rows` (a widget with its own layout) and returns it, to show or hide.
    QWidget* addSection(const QString& header, QWidget* rows, const QString& footer = QString());
    // The loading section: one row with a spinner in its middle.
    QWidget* addLoadingSection();
    // The section of the screen's one error line, shown only while there is an error.
    void addErrorSection();
    void setError(const std::optional<QString>& text);
    QWidget* errorSection() const { return errorSection_; }
    MiniDesignLabel* errorLine() const { return error_; }
    // A plain row: a title on the leading side and `trailing` on the other.
    static QWidget* row(const QString& title, QWidget* trailing, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_ = nullptr;
    QWidget* errorSection_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
};

} // namespace tessary
