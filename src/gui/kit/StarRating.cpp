/*
 * Draws the empty-star picture across the whole widget, then the filled-star picture clipped to
 * the left filledWidth() pixels, so a fractional rating shows a part-filled star.
 */
#include "kit/StarRating.h"

#include "kit/Pictures.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qlgui {

StarRating::StarRating(QWidget* parent) : QWidget(parent) { resize(sizeHint()); }

void StarRating::setRating(double rating) {
    // NaN fails every comparison, so it is caught before the clamp and read as 0.
    rating_ = std::isnan(rating) ? 0 : std::clamp(rating, 0.0, kMaximum);
    update();
}

// For example, width 80 and rating 3.7 give 80 × 3.7 / 5 = 59.2, which rounds to 59 pixels.
int StarRating::filledWidth() const { return static_cast<int>(std::lround(width() * rating_ / kMaximum)); }

void StarRating::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), Pictures::pixmap("StarsBackground.png"));
    // Both pictures are stretched to the same rect, so the clipped stars line up over the empty
    // ones.
    p.setClipRect(0, 0, filledWidth(), height());
    p.drawPixmap(rect(), Pictures::pixmap("StarsForeground.png"));
}

}  // namespace qlgui
