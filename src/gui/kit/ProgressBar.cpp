/*
 * Keeps a clamped progress value and repaints only when it changes. The widget and self-painting
 * list rows share the static paint(), which clamps again, so both accept any float. Mouse events
 * pass through the widget.
 */
#include "kit/ProgressBar.h"

#include "kit/Style.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qlgui {

namespace {

// NaN fails every comparison and std::clamp would hand it back unchanged, so it is mapped to 0
// first.
float clamped(float progress) {
    if (std::isnan(progress)) return 0;
    return std::clamp(progress, 0.0f, 1.0f);
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressBar::setProgress(float progress) {
    progress = clamped(progress);
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

QSize ProgressBar::sizeHint() const { return {200, 20}; }

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), progress_);
}

void ProgressBar::paint(QPainter& p, const QRectF& frame, float progress) {
    const qreal h = std::min(kTrackHeight, frame.height());
    const QRectF track(frame.left(), frame.center().y() - h / 2, frame.width(), h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Style::progressTrack());
    p.drawRoundedRect(track, h / 2, h / 2);
    const qreal done = track.width() * clamped(progress);
    if (done > 0) {
        p.setBrush(Style::progressFill());
        // The fill is at least h wide, so a tiny share still draws a round cap: 1% of 200 is 2,
        // but 4 is filled.
        p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(done, h), h), h / 2, h / 2);
    }
    p.restore();
}

}  // namespace qlgui
