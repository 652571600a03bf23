#include "Tessary/features/files/FilesScreen.h"

#include "Tessary/features/files/FilesSession.h"
#include "Tessary/features/files/ui/NativeFilesView.h"
#include "Tessary/state/AppState.h"

#include <QPointer>

namespace tessary {

FilesSession::FilesSession(std::function<std::optional<QString>()> token, std::function<QString()> assistantName,
                           QObject* parent)
    : QObject(parent), token_(std::move(token)), assistantName_(std::move(assistantName))
{
}

QString FilesSession::assistantName() const
{
    return assistantName_ ? assistantName_() : QStringLiteral("Quibb");
}

namespace FilesScreen {

FilesSession* session(AppState* appState, QObject* parent)
{
    QPointer<AppState> state(appState);
    auto* made = new FilesSession(
        [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
        [state] { return state ? state->assistantPreferences().name : QStringLiteral("Quibb"); }, parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, made, [made](AppState::Field field) {
            if (field == AppState::Field::token)
                emit made->accountChanged();
            else if (field == AppState::Field::assistantPreferences)
                emit made->assistantRenamed();
        });
    }
    return made;
}

NativeFilesView* make(FilesClient& client, AppState* appState, std::function<void(const QuibbHandoff&)> onAsk,
                      Clock& clock, QWidget* parent)
{
    FilesSession* shared = session(appState, nullptr);
    auto* view = new NativeFilesView(client, shared, std::move(onAsk), clock, parent);
    shared->setParent(view);
    NativeFilesModel* model = &view->model();
    QObject::connect(view, &NativeFilesView::moreWanted, model, [model] { model->loadMore(); });
    QObject::connect(view, &NativeFilesView::refreshWanted, model, &NativeFilesModel::reload);
    return view;
}

} // namespace FilesScreen

} // namespace tessary
