#pragma once
// The header over a group of rows in a plain list: a light strip with the group's name in bold at
// the left and a count at the right (the download manager's "已完成 k/N" over a course's lessons).
// Drawn by a list's row delegate above the group's first row, so that the rows stay the rows the
// model holds.

#include <QRect>
#include <QString>

class QPainter;

namespace qlgui::GroupHeader {

constexpr int kHeight = 28;

// The header in `rect` (kHeight tall): the name cut to fit with an ellipsis, the count in full.
void paint(QPainter* painter, const QRect& rect, const QString& name, const QString& count);

}  // namespace qlgui::GroupHeader
