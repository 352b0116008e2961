#include "kit/TextArea.h"

#include "kit/Style.h"

namespace qlgui {

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(Style::font(16));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // What the user types is dark and plain to read; only the placeholder is light grey.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: %1; "
                                 "border: 1px solid rgb(128, 128, 128); border-radius: 5px; padding: 2px; }")
                      .arg(Style::darkGrey().name()));
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, Style::emptyListText());
    setPalette(pal);
}

}  // namespace qlgui
