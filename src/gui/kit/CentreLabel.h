#pragma once
// The grey bold text a screen shows in its middle when its list came back empty or could not be
// had: centred in a 240-point box at (35, 180), clear, and letting touches through to what lies
// under it.

#include <QString>

class QLabel;
class QWidget;

namespace qlgui {

QLabel* makeCentreLabel(QWidget* parent, const QString& text, int height = 30);

}  // namespace qlgui
