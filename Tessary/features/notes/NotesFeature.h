#pragma once

#include <QString>

class QWidget;

namespace tessary {

class NotesSession;

// The Granola, Todoist and Notion mini apps.
namespace NotesFeature {

// Registers the three screens with the feature router.
void install();

// The mini app of "granola", "todoist" or "notion" on `session`, or nullptr for another id.
QWidget* miniApp(const QString& id, NotesSession& session, QWidget* parent);

} // namespace NotesFeature

} // namespace tessary
