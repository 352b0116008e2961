#pragma once
// What a screen reader would meet on a window without a name: every control a user can act on
// (buttons, switches, fields, links, list rows, tabs, sliders) that is on screen and that the
// accessibility tree gives no name. The tour checks each of its screens with it.

#include <QStringList>

class QWidget;

namespace qlgui::UnnamedControls {

// One line per control without a name: its role, its class and where it is on the window.
QStringList of(QWidget* window);

}  // namespace qlgui::UnnamedControls
