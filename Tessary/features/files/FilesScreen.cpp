/*
 * Joins the file library's widgets to the application's state. session() wraps that state in
 * callbacks and turns its field changes into the session's own signals, while make() builds the
 * session, the list store and the view and connects the view's paging and reload requests to the
 * store. Thumbnail and detail stores made by the session read the token through it at the time of
 * use, so a new sign-in reaches them without being passed on.
 */
#include "Tessary/features/files/FilesScreen.h"

#include "Tessary/features/files/FileDetailStore.h"
#include "Tessary/features/files/FileThumbnailStore.h"
#include "Tessary/features/files/FilesSession.h"
#include "Tessary/features/files/FilesStore.h"
#include "Tessary/features/files/ui/NativeFilesView.h"
#include "Tessary/state/AppState.h"

#include <QPointer>

namespace tessary {

FilesSession::FilesSession(FilesClient& client, std::function<std::optional<QString>()> token,
                           std::function<QString()> assistantName, QObject* parent)
    : QObject(parent), client_(client), token_(std::move(token)), assistantName_(std::move(assistantName))
{
}

std::function<std::optional<QString>()> FilesSession::tokens() const
{
    // The weak pointer lets a store that outlives the session read no token instead of calling
    // into a destroyed object.
    return [self = QPointer<const FilesSession>(this)]() -> std::optional<QString> {
        return self ? self->token() : std::nullopt;
    };
}

FileThumbnailStore* FilesSession::thumbnail(const NativeRetainedFile& file, QObject* parent) const
{
    return new FileThumbnailStore(file, client_, tokens(), parent);
}

FileDetailStore* FilesSession::detail(const NativeRetainedFile& file, QObject* parent) const
{
    return new FileDetailStore(file, client_, tokens(), parent);
}

QString FilesSession::assistantName() const
{
    return assistantName_ ? assistantName_() : QStringLiteral("Quibb");
}

namespace FilesScreen {

FilesSession* session(FilesClient& client, AppState* appState, QObject* parent)
{
    QPointer<AppState> state(appState);
    auto* made = new FilesSession(
        client, [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
        [state] { return state ? state->assistantPreferences().name : QStringLiteral("Quibb"); }, parent);
    if (state) {
        // Passing made as the context ends the connection with the session, so the raw pointer in
        // the lambda stays valid.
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
    // The view's constructor needs the session, so it starts without a parent and is handed to the
    // view afterwards.
    FilesSession* shared = session(client, appState, nullptr);
    auto* model = new FilesStore(client, shared->tokens(), clock);
    auto* view = new NativeFilesView(model, shared, std::move(onAsk), parent);
    shared->setParent(view);
    QObject::connect(view, &NativeFilesView::moreWanted, model, [model] { model->loadMore(); });
    QObject::connect(view, &NativeFilesView::refreshWanted, model, &FilesStore::reload);
    return view;
}

} // namespace FilesScreen

} // namespace tessary
