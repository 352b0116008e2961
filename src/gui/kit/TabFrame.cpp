/*
 * A TabBar divides its width into equal sections and reports a tap only when press and release
 * fall in the same one; the TabFrame passes that on as tabBarTapped() and changes nothing itself.
 * Each section is held as a guarded widget or a factory that section() runs on first access, and
 * place() parents it hidden in the content rect with the bar raised above it. setCurrentIndex()
 * swaps the visible section and, while onScreen_ is set, calls the Screen will/did hooks around
 * the swap. showEvent and hideEvent keep onScreen_ and send the current section the same hooks.
 */
#include "kit/TabFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

#include "kit/Pictures.h"
#include "kit/Screen.h"
#include "kit/Style.h"

namespace qlgui {

// ---- TabBar ----------------------------------------------------------------------------------

TabBar::TabBar(QWidget* parent) : QWidget(parent) {}

void TabBar::setCount(int count) {
    count_ = count;
    update();
}

void TabBar::setSelectedIndex(int index) {
    selected_ = index;
    update();
}

QRect TabBar::sectionRect(int index) const {
    if (count_ <= 0 || index < 0 || index >= count_) return {};
    // Integer division spreads the remainder: 320 points over 3 sections give 0..106, 106..213 and
    // 213..320, with no gaps.
    const int x0 = index * width() / count_;
    const int x1 = (index + 1) * width() / count_;
    return {x0, 0, x1 - x0, height()};
}

int TabBar::indexAt(QPoint pos) const {
    if (count_ <= 0 || !rect().contains(pos)) return -1;
    // For example, x 319 on a 320-wide bar with 3 sections gives 957 / 320 = 2; the min keeps the
    // result within the last index.
    return std::min(count_ - 1, pos.x() * count_ / std::max(1, width()));
}

void TabBar::mousePressEvent(QMouseEvent* e) { pressed_ = indexAt(e->position().toPoint()); }

void TabBar::mouseReleaseEvent(QMouseEvent* e) {
    // A tap: pressed and released over the same section.
    const int index = indexAt(e->position().toPoint());
    // A press that started outside the bar leaves pressed_ at -1, so its release never counts as a
    // tap.
    const bool tap = index >= 0 && index == pressed_;
    // Reset so a later release without a fresh press cannot match the old section.
    pressed_ = -1;
    if (tap) emit tapped(index);
}

void TabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap background = Pictures::scaled(QStringLiteral("tab_a.png"), size());
    if (!background.isNull())
        p.drawPixmap(0, 0, background);
    else
        p.fillRect(rect(), Style::tabBarFallback());
    const QRect sel = sectionRect(selected_);
    if (sel.isEmpty()) return;
    if (const QPixmap marker = Pictures::pixmap(QStringLiteral("tab_bg01.png")); !marker.isNull()) {
        // The marker keeps its own size, centred on the selected section.
        QSize size = marker.deviceIndependentSize().toSize().boundedTo(sel.size());
        QRect r(QPoint(0, 0), size);
        r.moveCenter(sel.center());
        p.drawPixmap(r, marker);
    } else {
        p.fillRect(sel.adjusted(2, 2, -2, -2), QColor(255, 255, 255, 30));
    }
}

// ---- TabFrame --------------------------------------------------------------------------------

TabFrame::TabFrame(QWidget* parent) : QWidget(parent), bar_(new TabBar(this)) {
    connect(bar_, &TabBar::tapped, this, &TabFrame::tabBarTapped);
    // Fills the screen below the status and navigation bars: 568 − 20 − 44 = 504 points tall.
    resize(Style::kScreenWidth, Style::kScreenHeight - Style::kStatusBarHeight - Style::kNavBarHeight);
    layoutSections();
}

int TabFrame::addSection(QWidget* section) {
    if (!section) return -1;
    return append({place(section), nullptr});
}

int TabFrame::addSection(std::function<QWidget*()> make) {
    if (!make) return -1;
    return append({nullptr, std::move(make)});
}

int TabFrame::append(Section section) {
    sections_.append(std::move(section));
    bar_->setCount(sections_.size());
    // The first section appended becomes current at once, which also builds it if it came as a
    // factory.
    if (current_ < 0) setCurrentIndex(0);
    return sections_.size() - 1;
}

void TabFrame::makeSections() {
    for (int i = 0; i < sections_.size(); ++i) section(i);
}

QWidget* TabFrame::section(int index) const {
    if (index < 0 || index >= sections_.size()) return nullptr;
    Section& s = sections_[index];
    // std::exchange clears the factory before calling it, so it runs at most once, even when it
    // returns null or asks for its own section again.
    if (s.make) s.widget = place(std::exchange(s.make, nullptr)());
    return s.widget.data();
}

// A section just built goes into the content area, hidden, under the bar.
QWidget* TabFrame::place(QWidget* section) const {
    if (!section) return nullptr;
    // place() is const because section() is const and builds on demand.
    section->setParent(const_cast<TabFrame*>(this));
    section->hide();
    section->setGeometry(contentRect());
    // A child added later stacks above earlier ones, so the bar is raised again after each new
    // section.
    bar_->raise();
    return section;
}

void TabFrame::setCurrentIndex(int index) {
    // An index out of range or already current is ignored, so no hooks or signals repeat.
    if (index < 0 || index >= sections_.size() || index == current_) return;
    QWidget* from = currentSection();
    QWidget* to = section(index);
    // Hooks are sent only while the frame is on screen; while it is off screen showEvent sends
    // them to whichever section is current when it returns.
    if (onScreen_) {
        if (auto* s = qobject_cast<Screen*>(from)) s->viewWillDisappear();
        if (auto* s = qobject_cast<Screen*>(to)) s->viewWillAppear();
    }
    current_ = index;
    bar_->setSelectedIndex(index);
    // The new section is laid out and shown before the old one is hidden.
    if (to) {
        to->setGeometry(contentRect());
        to->show();
    }
    if (from) from->hide();
    if (onScreen_) {
        if (auto* s = qobject_cast<Screen*>(from)) s->viewDidDisappear();
        if (auto* s = qobject_cast<Screen*>(to)) s->viewDidAppear();
    }
    emit currentChanged(index);
}

void TabFrame::setTabBarHidden(bool hidden) {
    bar_->setHidden(hidden);
    layoutSections();
}

bool TabFrame::isTabBarHidden() const { return bar_->isHidden(); }

QRect TabFrame::contentRect() const {
    const int barH = bar_->isHidden() ? 0 : Style::kTabBarHeight;
    return {0, 0, width(), height() - barH};
}

void TabFrame::layoutSections() {
    // The bar keeps its geometry even while hidden, so it is in place when shown again.
    bar_->setGeometry(0, height() - Style::kTabBarHeight, width(), Style::kTabBarHeight);
    for (const auto& s : sections_)
        if (s.widget) s.widget->setGeometry(contentRect());
}

void TabFrame::resizeEvent(QResizeEvent*) { layoutSections(); }

void TabFrame::appear(QWidget* section) {
    if (auto* s = qobject_cast<Screen*>(section)) {
        s->viewWillAppear();
        s->viewDidAppear();
    }
}

void TabFrame::disappear(QWidget* section) {
    if (auto* s = qobject_cast<Screen*>(section)) {
        s->viewWillDisappear();
        s->viewDidDisappear();
    }
}

// The frame itself comes and goes with the screen that holds it; its current section follows.
void TabFrame::showEvent(QShowEvent* e) {
    // Spontaneous show and hide events come from the window system and do not change whether the
    // frame is on screen; onScreen_ also stops a second show from repeating the hooks.
    if (e->spontaneous() || onScreen_) return;
    onScreen_ = true;
    appear(currentSection());
}

void TabFrame::hideEvent(QHideEvent* e) {
    // Mirrors showEvent: only a hide that follows a counted show sends the disappearance hooks.
    if (e->spontaneous() || !onScreen_) return;
    onScreen_ = false;
    disappear(currentSection());
}

}  // namespace qlgui
