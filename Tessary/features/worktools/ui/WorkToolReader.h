#pragma once

#include <QString>

#include <functional>

class QUrl;
class QVBoxLayout;
class QWidget;

namespace tessary {

class MiniAppSession;

// The reader pieces the detail screens are made of, in one place.
namespace WorkToolReader {

// A section with an optional heading; its content goes into the returned layout.
QVBoxLayout* section(QVBoxLayout* column, const QString& title);
void fact(QVBoxLayout* section, const QString& title, const QString& value);
void footnote(QVBoxLayout* section, const QString& text);
// Plain, selectable text of the given style.
QWidget* text(QVBoxLayout* section, const QString& text, bool secondary, bool large = false, bool selectable = false);
// The button that hands the item on screen to the assistant, under the name the session gives it.
QWidget* askButton(QVBoxLayout* section, const MiniAppSession& session, std::function<void()> action);
// Markdown drawn by the shared reader, links resolved against `base`.
QWidget* markdown(QVBoxLayout* section, const QString& text, const QUrl& base, std::function<void(const QUrl&)> open);

} // namespace WorkToolReader

} // namespace tessary
