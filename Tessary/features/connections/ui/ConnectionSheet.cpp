#include "Tessary/features/connections/ui/ConnectionSheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

ConnectionSheet::ConnectionSheet(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    resize(560, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("sheet-done"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons, 0, Qt::AlignRight);
}

void ConnectionSheet::setPage(QWidget* page)
{
    if (page_)
        page_->deleteLater();
    page_ = page;
    if (page) {
        page->setParent(this);
        static_cast<QVBoxLayout*>(layout())->addWidget(page, 1);
    } else {
        static_cast<QVBoxLayout*>(layout())->addStretch(1);
    }
}

} // namespace tessary
