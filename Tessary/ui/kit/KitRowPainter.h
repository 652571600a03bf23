#pragma once

#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>

namespace tessary {

// The painter of a list's rows, made of the two things a row of that list says: its size and how it
// paints. Each row paints on a saved painter with the render hints given, restored after it, so no
// row's pen, font or clip reaches the next; a row may return early.
class KitRowPainter : public QStyledItemDelegate {
public:
    using Size = std::function<QSize(const QStyleOptionViewItem& option, const QModelIndex& index)>;
    using Paint = std::function<void(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)>;

    KitRowPainter(Size size, Paint paint, QObject* parent = nullptr,
                  QPainter::RenderHints hints = QPainter::Antialiasing);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Size size_;
    Paint paint_;
    QPainter::RenderHints hints_;
};

} // namespace tessary
