#include "kit/DragScrolling.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QScroller>
#include <QScrollerProperties>

namespace qlgui {

namespace {

QScrollerProperties::OvershootPolicy bouncePolicy(bool bounces) {
    return bounces ? QScrollerProperties::OvershootAlwaysOn : QScrollerProperties::OvershootAlwaysOff;
}

}  // namespace

QScrollerProperties DragScrolling::properties(Qt::Orientations bounce) {
    // Distances are in metres of screen and speeds in metres per second, so the feel is the same
    // at any pixel density. The values follow what phone lists do: a short slop before a drag
    // starts, a long glide after a flick, and a soft edge that gives half a point per point pulled.
    QScrollerProperties p;
    p.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    p.setScrollMetric(QScrollerProperties::DragStartDistance, 0.0025);
    p.setScrollMetric(QScrollerProperties::DragVelocitySmoothingFactor, 0.6);
    p.setScrollMetric(QScrollerProperties::MaximumVelocity, 1.2);
    p.setScrollMetric(QScrollerProperties::DecelerationFactor, 0.1);
    p.setScrollMetric(QScrollerProperties::ScrollingCurve, QEasingCurve(QEasingCurve::OutCubic));
    // A tap on a gliding list only stops it.
    p.setScrollMetric(QScrollerProperties::MaximumClickThroughVelocity, 0.0);
    p.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    p.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.35);
    p.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.05);
    p.setScrollMetric(QScrollerProperties::OvershootScrollTime, 0.4);
    p.setScrollMetric(QScrollerProperties::FrameRate, QScrollerProperties::Fps60);
    p.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, bouncePolicy(bounce & Qt::Horizontal));
    p.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, bouncePolicy(bounce & Qt::Vertical));
    return p;
}

void DragScrolling::enable(QAbstractScrollArea* area, Qt::Orientations bounce) {
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
        // Whole rows jumping under a finger would not follow it.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // The viewport takes no touch events of its own, so a finger arrives as the left button.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller::scroller(area->viewport())->setScrollerProperties(properties(bounce));
}

QScroller* DragScrolling::scrollerOf(const QAbstractScrollArea* area) {
    return area && QScroller::hasScroller(area->viewport()) ? QScroller::scroller(area->viewport()) : nullptr;
}

QScroller* DragScrolling::scrollerFor(QObject* target, Qt::Orientations bounce) {
    QScroller* scroller = QScroller::scroller(target);
    scroller->setScrollerProperties(properties(bounce));
    return scroller;
}

}  // namespace qlgui
