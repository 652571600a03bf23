#pragma once

#include <QPointer>
#include <QWidget>

namespace tessary {

class NativeCustomMCPModel;

// The screen of one user-added MCP server, or the page that adds one. Redrawn from its model.
class NativeCustomMCPView : public QWidget {
    Q_OBJECT
public:
    // Takes the model over.
    explicit NativeCustomMCPView(NativeCustomMCPModel* model, QWidget* parent = nullptr);

    NativeCustomMCPModel& model() const { return *model_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void changed();
    void rebuild();
    // What the page's layout depends on; typing changes none of it.
    QString signature() const;

    NativeCustomMCPModel* model_;
    QWidget* content_ = nullptr;
    QString signature_;
    QPointer<QWidget> connectButton_;
    QPointer<QWidget> saveButton_;
};

} // namespace tessary
