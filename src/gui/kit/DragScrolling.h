#pragma once
// Scrolling as on a phone: the content follows a drag of the left mouse button or of a finger,
// glides on when let go and springs back when pulled past an end. Areas scrolled this way show no
// scroll bars. A press reaches the row under it at once and a tap stays a tap; once the press
// turns into a drag the rest of the gesture belongs to the scrolling, so a drag never taps.

#include <Qt>

class QAbstractScrollArea;
class QObject;
class QScroller;
class QScrollerProperties;

namespace qlgui {

class DragScrolling {
public:
    // Lets `area` be dragged, bouncing at the ends of `bounce` even when the content is too
    // short to scroll (so a short list can still be pulled to refresh). Calling it again only
    // changes the ends that bounce.
    static void enable(QAbstractScrollArea* area, Qt::Orientations bounce = Qt::Vertical);
    // The scroller of an area given drag scrolling, or null.
    static QScroller* scrollerOf(const QAbstractScrollArea* area);

    // The same feel for a part of a view that scrolls by itself (a wide table in a page): the
    // caller feeds the scroller its input, `target` takes the prepare and scroll events.
    static QScroller* scrollerFor(QObject* target, Qt::Orientations bounce);

private:
    static QScrollerProperties properties(Qt::Orientations bounce);
};

}  // namespace qlgui
