#pragma once

class QWidget;

namespace tessary {

// A field that turns its value under the wheel (a combo box, a date's or a time's spin box) lets
// a passing wheel scroll the page it sits on instead, until the user has put the focus in it:
// scrolling a form never changes what it says. Clicking or tabbing still focuses the field.
void passWheelUnlessFocused(QWidget* field);

} // namespace tessary
