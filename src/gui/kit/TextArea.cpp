#include "kit/TextArea.h"

#include "kit/Style.h"

namespace qlgui {

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(Style::font(16));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: rgb(170, 170, 170); "
                                 "border: 1px solid rgb(128, 128, 128); border-radius: 5px; padding: 2px; }"));
}

}  // namespace qlgui
