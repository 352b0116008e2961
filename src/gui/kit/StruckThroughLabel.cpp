/*
 * Sizes the label to its text's measured width and height and paints a grey line through its
 * middle, then lets QLabel draw the text over that line.
 */
#include "kit/StruckThroughLabel.h"

#include "kit/Style.h"

#include <QPainter>

namespace qlgui {

StruckThroughLabel::StruckThroughLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so what is measured in setPrice() and strikeLine() is exactly what is drawn.
    setTextFormat(Qt::PlainText);
    setFont(Style::font(15));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Style::grey());
    setPalette(palette);
}

void StruckThroughLabel::setPrice(const QString& text) {
    setText(text);
    const QFontMetrics metrics(font());
    resize(text.isEmpty() ? QSize(0, 0) : QSize(metrics.horizontalAdvance(text), metrics.height()));
}

QLineF StruckThroughLabel::strikeLine() const {
    if (text().isEmpty()) return {};
    const qreal y = height() / 2.0;
    // Trailing spaces are trimmed before measuring: for "30  " the line ends after the "0", not
    // after the spaces.
    int end = static_cast<int>(text().size());
    while (end > 0 && text().at(end - 1).isSpace()) --end;
    return {0, y, static_cast<qreal>(QFontMetrics(font()).horizontalAdvance(text().left(end))), y};
}

void StruckThroughLabel::paintEvent(QPaintEvent* event) {
    // With no text neither the line nor QLabel's own paint is drawn.
    if (text().isEmpty()) return;
    {
        // The scope ends this painter before QLabel::paintEvent opens its own on the same widget.
        QPainter p(this);
        p.setPen(QPen(Style::grey(), 1));
        p.drawLine(strikeLine());
    }
    QLabel::paintEvent(event);
}

}  // namespace qlgui
