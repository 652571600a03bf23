#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"

#include "Tessary/features/worktools/ui/WorkToolReader.h"

#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

WorkToolDetailPage::WorkToolDetailPage(WorkToolsSession& session, QWidget* parent)
    : WorkToolPage(parent), session_(session)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WorkToolDetailPage::retry()
{
    ++revision_;
    runKeyed();
}

void WorkToolDetailPage::render()
{
    if (!std::exchange(rebuildPending_, true))
        QTimer::singleShot(0, this, &WorkToolDetailPage::rebuild);
}

void WorkToolDetailPage::rebuild()
{
    rebuildPending_ = false;
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    QVBoxLayout* column = nullptr;
    content_ = WorkToolReader::page(this, &column);
    layout()->addWidget(content_);
    build(column);
    column->addStretch(1);
}

QString WorkToolDetailPage::readKey() const
{
    return session_.tokenText() + u':' + QString::number(revision_);
}

void WorkToolDetailPage::read(bool again, CancellationToken cancel)
{
    if (again)
        retry();
    else if (const auto token = session_.token())
        startLoad(*token, std::move(cancel));
}

} // namespace tessary
