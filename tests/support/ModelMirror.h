#pragma once

#include <QAbstractItemModel>

#include <gtest/gtest.h>

#include <vector>

namespace tessary::test {

// What a view keeps of a list model, from its signals alone: the rows' display texts, and the rows
// each dataChanged named. It checks the row counts Qt promises around every insertion and removal.
struct ModelMirror {
    explicit ModelMirror(QAbstractItemModel& model) : model(model)
    {
        rows = read();
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [this](auto, int, int) { counted(); });
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [this](auto, int, int) { counted(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](auto, int first, int last) {
            for (int row = first; row <= last; ++row)
                rows.insert(rows.begin() + row, text(row));
            counted();
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](auto, int first, int last) {
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
            counted();
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { rows = read(); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            for (int row = a.row(); row <= b.row(); ++row) {
                rows[size_t(row)] = text(row);
                redrawn.push_back(row);
            }
        });
    }

    QString text(int row) const { return model.index(row, 0).data().toString(); }
    std::vector<QString> read() const
    {
        std::vector<QString> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(text(row));
        return out;
    }
    void counted() const { EXPECT_EQ(model.rowCount(), int(rows.size())) << "rows counted out of step"; }

    QAbstractItemModel& model;
    std::vector<QString> rows;
    std::vector<int> redrawn;
};

} // namespace tessary::test
