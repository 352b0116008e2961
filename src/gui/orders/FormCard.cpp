/*
 * Draws the shared look of the small order forms: the background picture scaled to the screen,
 * then a white rounded card sized for `rows` rows with dividers between them.
 */
#include "orders/FormCard.h"

#include "kit/Pictures.h"
#include "kit/Style.h"

#include <QPainter>
#include <QWidget>

namespace qlgui::FormCard {

void paint(QWidget* screen, int rows) {
    QPainter p(screen);
    p.drawPixmap(screen->rect(), Pictures::scaled("main_00.png", screen->size()));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Style::cardBorder());
    p.setBrush(Qt::white);
    // The half-pixel offset and one-pixel shrink place the antialiased border on whole pixels; one
    // row gives a 299×43 rectangle at (10.5, 20.5).
    p.drawRoundedRect(QRectF(kLeft + 0.5, kTop + 0.5, kWidth - 1, rows * kRowHeight - 1), 8, 8);
    // Starting at 1 leaves no line above the first row; each divider starts 8 pixels in from the
    // card's left edge.
    for (int i = 1; i < rows; ++i)
        p.drawLine(QPointF(kLeft + 8, kTop + i * kRowHeight), QPointF(kLeft + kWidth, kTop + i * kRowHeight));
}

}  // namespace qlgui::FormCard
