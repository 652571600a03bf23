/*
 * Drives a small list model through row changes and checks what a mirror of it shows and which
 * rows it redraws. The words live in a vector owned by each test and the model only refers to it,
 * so a test first edits the vector and then passes apply() the changes that describe the edit.
 * Changes count from the first word, while the mirror counts model rows, one higher because of the
 * title.
 */
#include "TessaryCore/base/ListRows.h"
#include "tests/support/ModelMirror.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessary {
namespace {

using Kind = RowChange::Kind;

// A list under a title row: the model's own row 0, then the store's words.
class WordRows : public ListRows {
public:
    explicit WordRows(const std::vector<QString>& words, bool readsPrevious = false) : words_(words)
    {
        adoptRows(int(words.size()));
        setRowsReadThePreviousRow(readsPrevious);
    }
    // The count comes from the rows followed so far, not from words_.size(), because the vector is
    // already edited while the changes are still being applied.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1 + followedCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.row() == 0 ? QStringLiteral("Words") : words_[size_t(index.row() - 1)];
    }
    void apply(const std::vector<RowChange>& changes) { applyRowChanges(changes, 1); }
    std::vector<RowChange> followed;

private:
    void followRowChange(const RowChange& change) override { followed.push_back(change); }
    const std::vector<QString>& words_;
};

std::vector<QString> titled(std::vector<QString> words)
{
    words.insert(words.begin(), QStringLiteral("Words"));
    return words;
}

TEST(ListRows, AViewFollowsEveryKindOfChangeBelowTheModelsOwnRows)
{
    std::vector<QString> words{QStringLiteral("a"), QStringLiteral("b")};
    WordRows model(words);
    test::ModelMirror view(model);

    // One edit: the first word removed, two appended, the one left renamed.
    words = {QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("d")};
    // Each change counts on the result of those before it: removing row 0 of a, b leaves b,
    // inserting two at 1 makes three rows, and the change at 0 then means b, model row 1. The hook
    // hears the removal and the insertion but not the change.
    model.apply({{Kind::removed, 0, 1}, {Kind::inserted, 1, 2}, {Kind::changed, 0, 1}});
    EXPECT_EQ(view.rows, titled(words));
    EXPECT_EQ(view.redrawn, std::vector<int>{1});
    EXPECT_EQ(model.followed, (std::vector<RowChange>{{Kind::removed, 0, 1}, {Kind::inserted, 1, 2}}));

    words = {QStringLiteral("x")};
    // A reset carries the new count: three rows become one, so removing one row afterwards leaves
    // none.
    model.apply({{Kind::reset, 0, 1}});
    EXPECT_EQ(view.rows, titled(words));
    words.clear();
    model.apply({{Kind::removed, 0, 1}});
    EXPECT_EQ(view.rows, titled(words));
    EXPECT_EQ(model.followedCount(), 0);
}

TEST(ListRows, RowsThatReadTheRowBeforeAreRedrawnWhenItComesGoesOrChanges)
{
    struct Case {
        const char* what;
        std::vector<QString> after;
        RowChange change;
        std::vector<int> redrawn; // model rows
    };
    const std::vector<QString> before{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Removing row 1 of a, b, c moves c up to model row 2, so that row is redrawn; when the last
    // row goes, no row follows it.
    const std::vector<Case> cases{
        {"inserted in the middle",
         {QStringLiteral("a"), QStringLiteral("n"), QStringLiteral("b"), QStringLiteral("c")},
         {Kind::inserted, 1, 1},
         {3}},
        {"appended",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("n")},
         {Kind::inserted, 3, 1},
         {}},
        {"removed", {QStringLiteral("a"), QStringLiteral("c")}, {Kind::removed, 1, 1}, {2}},
        {"last removed", {QStringLiteral("a"), QStringLiteral("b")}, {Kind::removed, 2, 1}, {}},
        {"changed", {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}, {Kind::changed, 0, 1}, {1, 2}},
        {"last changed", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}, {Kind::changed, 2, 1}, {3}},
    };
    for (const Case& c : cases) {
        std::vector<QString> words = before;
        WordRows model(words, true);
        test::ModelMirror view(model);
        words = c.after;
        model.apply({c.change});
        EXPECT_EQ(view.rows, titled(words)) << c.what;
        EXPECT_EQ(view.redrawn, c.redrawn) << c.what;
    }
}

} // namespace
} // namespace tessary
