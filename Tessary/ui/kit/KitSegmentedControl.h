#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace tessary {

// A row of mutually exclusive choices on one rounded track, the chosen one raised on it. Each choice is a
// checkable button of its own, so it takes the keyboard focus and reads as a button.
class KitSegmentedControl : public QWidget {
    Q_OBJECT
public:
    KitSegmentedControl(const QStringList& titles, int selected, QWidget* parent = nullptr);

    int selected() const { return selected_; }
    void setSelected(int index);
    QAbstractButton* segment(int index) const;

signals:
    // The user chose another segment.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QAbstractButton*> segments_;
    int selected_ = 0;
};

} // namespace tessary
