#pragma once
// The look of the order's small forms (person data, invoice head): the screen's background
// picture and one white card with rounded corners holding the field rows, a hairline between them.

class QWidget;

namespace qlgui::FormCard {

constexpr int kLeft = 10, kTop = 20, kWidth = 300, kRowHeight = 44, kLabelWidth = 96;

// Paints the background of `screen` and the card for `rows` rows.
void paint(QWidget* screen, int rows);

}  // namespace qlgui::FormCard
