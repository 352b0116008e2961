/*
 * Keeps the panels as a list of entries, each a panel with its running slide, plus a count
 * visible_. Entries below visible_ are shown, and those at or past it are collapsed: hidden but
 * kept. pushPanel() trims the collapsed entries and appends the new panel. collapse() and expand()
 * move visible_ one step at a time through place(), which sets or animates the geometry between
 * shownGeometry() and hiddenGeometry(). relayout() snaps every panel into place on resize or an
 * inset change.
 */
#include "kit/StackedPanels.h"

#include <QPropertyAnimation>

#include <algorithm>

#include "kit/Animations.h"

namespace qlgui {

StackedPanels::StackedPanels(QWidget* parent) : QWidget(parent) {}

bool StackedPanels::pushPanel(QWidget* panel, bool animated) {
    if (!panel) return false;
    // Only visible panels count as duplicates: a collapsed panel pushed again is dropped by the
    // loop below and appended anew.
    for (int i = 0; i < visible_; ++i)
        if (entries_[i].panel == panel) return false;
    if (visible_ >= kMaxPanels) return false;

    // Collapsed panels above the visible ones leave the stack; a pushed panel goes on top.
    while (entries_.size() > visible_) {
        Entry dropped = entries_.takeLast();
        if (dropped.slide) dropped.slide->stop();
        if (dropped.panel) dropped.panel->hide();
    }
    panel->setParent(this);
    entries_.append({panel, nullptr});
    const int index = static_cast<int>(entries_.size()) - 1;
    ++visible_;
    // The root is set straight to its shown place and never slides; a later panel starts hidden so
    // it can slide in.
    panel->setGeometry(index == 0 ? shownGeometry(0) : hiddenGeometry(index));
    panel->show();
    panel->raise();
    place(index, true, animated && index > 0);
    return true;
}

void StackedPanels::collapse(int steps, bool animated) {
    // Example: visible_ 3 and steps 5 give max(1, -2) = 1; an empty stack stays at 0; negative
    // steps change nothing.
    const int target = std::max(std::min(visible_, 1), visible_ - std::max(steps, 0));
    while (visible_ > target) {
        --visible_;
        place(visible_, false, animated);
    }
}

void StackedPanels::expand(int steps, bool animated) {
    const int target = std::min(static_cast<int>(entries_.size()), visible_ + std::max(steps, 0));
    while (visible_ < target) {
        QWidget* panel = entries_[visible_].panel;
        // The QPointer is null once its owner deleted it; that entry and every one above it are
        // dropped.
        if (!panel) {  // deleted by its owner while collapsed: it cannot come back
            entries_.erase(entries_.begin() + visible_, entries_.end());
            break;
        }
        // Only a hidden panel is moved to the start, so a panel still sliding away turns back from
        // where it is.
        if (!panel->isVisible()) panel->setGeometry(hiddenGeometry(visible_));
        panel->show();
        panel->raise();
        place(visible_, true, animated);
        ++visible_;
    }
}

QList<QWidget*> StackedPanels::panels() const {
    QList<QWidget*> out;
    for (const Entry& e : entries_)
        if (e.panel) out.append(e.panel);
    return out;
}

void StackedPanels::setLeftInset(int points) {
    leftInset_ = points;
    relayout();
}

void StackedPanels::setLargeLeftInset(int points) {
    largeLeftInset_ = points;
    relayout();
}

int StackedPanels::preferredWidth(int index) const {
    switch (index) {
        case 0: return width();
        case 1: return kLevel2Width;
        default: return kLevel3Width;
    }
}

QRect StackedPanels::shownGeometry(int index) const {
    if (index == 0) return rect();
    // Example: width 768 gives level 2 x = max(110, 548) = 548 and a width of 220.
    const int x = std::max(leftInset_, width() - preferredWidth(index));
    return QRect(x, 0, std::max(0, width() - x), height());
}

QRect StackedPanels::hiddenGeometry(int index) const {
    QRect r = shownGeometry(index);
    // Same size as shown; only x moves to the large inset.
    r.moveLeft(largeLeftInset_);
    return r;
}

bool StackedPanels::sliding() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.slide && e.slide->state() == QAbstractAnimation::Running; });
}

void StackedPanels::place(int index, bool shown, bool animated) {
    Entry& entry = entries_[index];
    QWidget* panel = entry.panel;
    if (!panel) return;
    // The slide QPointer then turns null.
    if (entry.slide) entry.slide->stop();  // a stopped animation deletes itself
    const QRect end = shown ? shownGeometry(index) : hiddenGeometry(index);
    // Without animation, the visibility is set at once.
    if (!animated || !Animations::enabled()) {
        panel->setGeometry(end);
        panel->setVisible(shown);
        return;
    }
    auto* slide = new QPropertyAnimation(panel, "geometry", panel);
    slide->setDuration(Animations::kTransitionMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(end);
    // Hiding waits for the end of the slide, and is skipped if the panel is gone by then.
    if (!shown) {
        QPointer<QWidget> guard(panel);
        connect(slide, &QPropertyAnimation::finished, panel, [guard] {
            if (guard) guard->hide();
        });
    }
    entry.slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void StackedPanels::relayout() {
    for (int i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.slide) e.slide->stop();
        if (e.panel) e.panel->setGeometry(i < visible_ ? shownGeometry(i) : hiddenGeometry(i));
        // Collapsed panels are hidden here directly, since their slides have just been stopped.
        if (e.panel && i >= visible_) e.panel->hide();
    }
}

void StackedPanels::resizeEvent(QResizeEvent*) { relayout(); }

}  // namespace qlgui
