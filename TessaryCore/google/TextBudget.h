#pragma once

#include "TessaryCore/google/NativeGoogleDocument.h"

#include <QString>
#include <QStringView>

namespace tessary {

// The state of one bounded text extraction: the output, the characters left, and whether
// anything was left out.
class TextBudget {
public:
    TextBudget(qint64 limit, qint64 maxDepth);

    // Appends as many leading characters of `text` as the budget allows.
    void append(QStringView text);
    // True, and marks the output cut, once the budget is spent.
    bool spent();
    // True, and marks the output cut, when a list at `depth` lies past the depth limit.
    bool tooDeep(qint64 depth);

    NativeGoogleDocumentText::Preview finish() { return {std::move(text_), truncated_}; }

private:
    QString text_;
    qint64 left_;
    qint64 maxDepth_;
    bool truncated_ = false;
};

} // namespace tessary
