#pragma once

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class KitTextButton;
class VaultEditorStore;

// "More options" of the vault editor: the contact link, a login's further approved websites, and
// for an item without a template its own fields with their labels, types and protection. Values
// are typed in the preset form above; here only the draft's shape changes.
class VaultEditorOptions : public QWidget {
    Q_OBJECT
public:
    VaultEditorOptions(VaultEditorStore& model, std::function<void()> pickContact, QWidget* parent = nullptr);

    // Reads the draft again after it changed.
    void refresh();

    QPushButton* linkButton() const { return link_; }
    QPushButton* unlinkButton() const { return unlink_; }
    QPlainTextEdit* websitesField() const { return websites_; }
    QPushButton* addFieldButton() const { return addField_; }
    // The controls of one field's row group, by the field's id; null when it has none.
    struct Row {
        KitTextButton* toggle = nullptr;
        QWidget* content = nullptr;
        QLineEdit* label = nullptr;
        QComboBox* type = nullptr;
        QCheckBox* hidden = nullptr;
        QLabel* note = nullptr;
        QPushButton* remove = nullptr;
    };
    Row row(const QString& fieldID) const { return rows_.value(fieldID); }
    void toggleRow(const QString& fieldID);

private:
    QString signature() const;
    void rebuild();
    void syncValues();
    QWidget* fieldRow(const QString& fieldID);

    VaultEditorStore& model_;
    std::function<void()> pickContact_;
    QVBoxLayout* column_;
    QString built_;
    QSet<QString> open_;
    QPushButton* link_ = nullptr;
    QPushButton* unlink_ = nullptr;
    QPlainTextEdit* websites_ = nullptr;
    QPushButton* addField_ = nullptr;
    QHash<QString, Row> rows_;
};

} // namespace tessary
