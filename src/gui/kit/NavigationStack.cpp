/*
 * Implements a stack of screens under a bar that shows the top screen's items, and stacks
 * presented over one another. screens_ holds the screens with the top last, each reparented into
 * content_. Every push, pop, present and dismiss becomes one transition: moves set up front, then
 * animated or finished at once, followed by a done step that hides, forgets or deletes what left
 * and calls the did-hooks. Each new operation first finishes the transition under way, so at most
 * one runs. onScreen_ decides whether appearance hooks are called; key handling walks to the
 * front-most presented stack.
 */
#include "kit/NavigationStack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QShowEvent>

#include "kit/Animations.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Screen.h"
#include "kit/Style.h"

namespace qlgui {

namespace {
// kItemMargin keeps the items off the bar's edges; kTitleGap keeps the title off the items.
constexpr int kItemMargin = 5;
constexpr int kTitleGap = 4;

// Process-wide default tint, starting from the style's fallback; each new bar copies it in its
// constructor.
QColor& defaultTintStorage() {
    static QColor tint = Style::navBarFallback();
    return tint;
}
}  // namespace

// ---- NavigationBar ---------------------------------------------------------------------------

NavigationBar::NavigationBar(QWidget* parent)
        : QWidget(parent),
          tint_(defaultTint()),
          title_(new QLabel(this)),
          back_(new PictureButton(QStringLiteral("back.png"), QStringLiteral("back_highlit.png"), this)) {
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Style::font(17, true));
    title_->setAlignment(Qt::AlignCenter);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(pal);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar's own back button; showItemsOf decides when it shows.
    back_->setText(QStringLiteral("   返回"));
    back_->resize(51, 31);
    back_->hide();
    connect(back_, &QAbstractButton::clicked, this, &NavigationBar::backTapped);
}

QString NavigationBar::title() const { return screen_ ? screen_->title() : QString(); }

void NavigationBar::setTintColor(const QColor& tint) {
    tint_ = tint;
    update();
}

void NavigationBar::setDefaultTint(const QColor& tint) {
    // Returns early when the tint is unchanged, so repeated calls skip walking every widget of the
    // application.
    if (defaultTintStorage() == tint) return;
    defaultTintStorage() = tint;
    // Like an appearance setting: bars already on screen take it as well.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* bar = qobject_cast<NavigationBar*>(w)) bar->setTintColor(tint);
}

QColor NavigationBar::defaultTint() { return defaultTintStorage(); }

void NavigationBar::showItemsOf(Screen* screen, bool canGoBack) {
    // Items go back to the screen that owns them before the next screen's come in.
    for (QPointer<QWidget>* shown : {&left_, &right_}) {
        // An item the bar still parents goes back to the screen that owned it through adoptItem.
        // Without this, it would stay a child of the bar after its screen left.
        if (*shown && (*shown)->parentWidget() == this && screen_) screen_->adoptItem(*shown);
        *shown = nullptr;
    }
    screen_ = screen;
    if (screen) {
        left_ = screen->left_;
        right_ = screen->right_;
    }
    for (QWidget* item : {left_.data(), right_.data()}) {
        if (!item) continue;
        item->setParent(this);
        item->show();
    }
    // Shown only when the screen sets no left item, a screen lies under it, and the screen has not
    // asked to hide it.
    back_->setVisible(screen && !left_ && canGoBack && !screen->hidesBackButton());
    layoutItems();
}

void NavigationBar::layoutItems() {
    const int h = height();
    int leftEdge = 0, rightEdge = 0;
    // The left slot holds the screen's own item, else the bar's back button when visible.
    QWidget* left = left_ ? left_.data() : (back_->isVisible() ? back_ : nullptr);
    if (left) {
        left->move(kItemMargin, (h - left->height()) / 2);
        leftEdge = kItemMargin + left->width();
    }
    if (right_) {
        right_->move(width() - kItemMargin - right_->width(), (h - right_->height()) / 2);
        rightEdge = kItemMargin + right_->width();
    }
    // The title is centred on the bar when it fits; otherwise it moves aside for the items, and
    // only a title longer than the room between them is elided.
    const int from = leftEdge + kTitleGap;
    const int to = width() - rightEdge - kTitleGap;
    const int room = std::max(0, to - from);
    const QFontMetrics fm(title_->font());
    const QString text = fm.elidedText(screen_ ? screen_->title() : QString(), Qt::ElideRight, room);
    const int textWidth = std::min(room, fm.horizontalAdvance(text) + 2);
    // std::clamp needs lo ≤ hi, hence the max. Example on a bar 320 wide with a 51-wide left item
    // and an 80-wide right one: from = 60, to = 231. A title 102 wide centres at x = 109, inside
    // [60, 129], so it stays centred. With a 200-wide left item, from = 209 and room = 22, so the
    // title is elided and x becomes 209.
    const int x = std::clamp((width() - textWidth) / 2, from, std::max(from, to - textWidth));
    title_->setText(text);
    title_->setGeometry(x, 0, textWidth, h);
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The tint shows only when the picture cannot be had.
    const QPixmap background = Pictures::scaled(QStringLiteral("nav_aaa.png"), size());
    if (!background.isNull())
        p.drawPixmap(0, 0, background);
    else
        p.fillRect(rect(), tint_);
}

void NavigationBar::resizeEvent(QResizeEvent*) { layoutItems(); }

// ---- NavigationStack -------------------------------------------------------------------------

NavigationStack::NavigationStack(Screen* root, QWidget* parent)
        : QWidget(parent), bar_(new NavigationBar(this)), content_(new QWidget(this)) {
    content_->setAttribute(Qt::WA_NoSystemBackground);
    connect(bar_, &NavigationBar::backTapped, this, [this] { pop(true); });
    // Starts at the screen's size less the status bar; resizeEvent lays the content out again
    // afterwards.
    resize(Style::kScreenWidth, Style::kScreenHeight - Style::kStatusBarHeight);
    layoutContent();
    if (root) push(root, false);
}

NavigationStack::~NavigationStack() {
    // Screens leave without hooks; their items in the bar go with them.
    onScreen_ = false;
    if (animation_) animation_->stop();
    transitionDone_ = nullptr;
    // Each screen's connections to the stack are cut before it is deleted, so the destroyed
    // handler from adopt never edits screens_ during this loop.
    const QList<Screen*> all = screens_;
    screens_.clear();
    for (Screen* s : all) {
        disconnect(s, nullptr, this, nullptr);
        delete s;
    }
}

void NavigationStack::adopt(Screen* screen) {
    screen->stack_ = this;
    screen->setParent(content_);
    screen->setGeometry(content_->rect());
    // Only the top screen's item changes refresh the bar.
    connect(screen, &Screen::navigationItemsChanged, this, [this, screen] {
        if (screen == topScreen()) refreshBar();
    });
    // A screen deleted elsewhere leaves the stack without hooks. If it was the top, the one under
    // it is shown and the bar and listeners follow.
    connect(screen, &QObject::destroyed, this, [this, screen] {
        // Deleted by someone else while on the stack.
        const bool wasTop = screen == topScreen();
        screens_.removeAll(screen);
        if (wasTop) {
            if (Screen* top = topScreen()) top->show();
            refreshBar();
            emit topScreenChanged(topScreen());
        }
    });
}

void NavigationStack::forget(Screen* screen) {
    disconnect(screen, nullptr, this, nullptr);
    screen->stack_ = nullptr;
    screen->hide();
    // deleteLater rather than delete, since a pop can start inside the screen's own slot
    // (backTapped).
    screen->deleteLater();
}

void NavigationStack::refreshBar() { bar_->showItemsOf(topScreen(), screens_.size() > 1); }

void NavigationStack::push(Screen* screen, bool animated) {
    // A null screen, or one already on this stack, is ignored.
    if (!screen || screens_.contains(screen)) return;
    finishTransition();
    QPointer<Screen> from = topScreen();
    // Appearance hooks run only while the stack is showing its top.
    const bool hooks = showsTop();
    adopt(screen);
    screens_.append(screen);
    if (hooks) {
        if (from) from->viewWillDisappear();
        screen->viewWillAppear();
    }
    refreshBar();
    screen->show();
    screen->raise();
    emit topScreenChanged(screen);
    const int w = content_->width();
    QPointer<Screen> to = screen;
    // The new screen slides in from one width to the right while the old one moves one width left.
    // With no previous screen it lands at once. The done step hides the old screen and puts it
    // back at 0,0 for when it returns.
    runTransition({{screen, {w, 0}, {0, 0}}, {from.data(), {0, 0}, {-w, 0}}}, animated && from, [from, to, hooks] {
        if (from) {
            from->hide();
            from->move(0, 0);
        }
        if (hooks) {
            if (from) from->viewDidDisappear();
            if (to) to->viewDidAppear();
        }
    });
}

bool NavigationStack::pop(bool animated) {
    if (screens_.size() < 2) return false;
    popTo(screens_.at(screens_.size() - 2), animated);
    return true;
}

void NavigationStack::popToRoot(bool animated) {
    if (!screens_.isEmpty()) popTo(screens_.first(), animated);
}

void NavigationStack::popTo(Screen* target, bool animated) {
    const int at = screens_.indexOf(target);
    // An unknown target, or one already on top, does nothing.
    if (at < 0 || at == screens_.size() - 1) return;
    finishTransition();
    QPointer<Screen> from = screens_.last();
    // Example: with A, B, C, D and target B, at = 1, removed is C, D and screens_ keeps A, B. C is
    // forgotten now; D slides out and is forgotten in the done step.
    const QList<Screen*> removed = screens_.mid(at + 1);
    screens_.resize(at + 1);
    // The screens between leave without ever showing again.
    for (Screen* s : removed)
        if (s != from) forget(s);
    // The leaving top is no longer in screens_, so its destroyed handler must not run against the
    // stack.
    disconnect(from, nullptr, this, nullptr);
    const bool hooks = showsTop();
    QPointer<Screen> to = target;
    if (hooks) {
        from->viewWillDisappear();
        to->viewWillAppear();
    }
    refreshBar();
    const int w = content_->width();
    // The target sat hidden at -w after push and may predate a resize, so its geometry is reset
    // before it slides back in.
    to->setGeometry(content_->rect());
    to->show();
    emit topScreenChanged(target);
    runTransition({{from.data(), {0, 0}, {w, 0}}, {target, {-w, 0}, {0, 0}}}, animated, [this, from, to, hooks] {
        if (hooks) {
            if (from) from->viewDidDisappear();
            if (to) to->viewDidAppear();
        }
        if (from) forget(from);
    });
}

void NavigationStack::present(NavigationStack* stack, bool animated) {
    if (!stack || stack == this) return;
    // Presenting while something is already presented goes to the front-most stack, so
    // presentations chain.
    if (presented_) {
        presented_->present(stack, animated);
        return;
    }
    finishTransition();
    const bool hooks = showsTop();
    QPointer<Screen> under = topScreen();
    QPointer<Screen> over = stack->visibleTop();
    presented_ = stack;
    stack->presenting_ = this;
    stack->setParent(this);
    stack->setGeometry(rect());
    // The presented stack's hooks are called here, in order with ours, not by its show event.
    stack->setOnScreenChain(hooks);
    if (hooks) {
        if (under) under->viewWillDisappear();
        if (over) over->viewWillAppear();
    }
    stack->show();
    stack->raise();
    // The presented stack rises from one height below.
    runTransition({{stack, {0, height()}, {0, 0}}}, animated, [under, over, hooks] {
        if (hooks) {
            if (under) under->viewDidDisappear();
            if (over) over->viewDidAppear();
        }
    });
}

NavigationStack* NavigationStack::present(Screen* screen, bool animated) {
    if (!screen) return nullptr;
    auto* stack = new NavigationStack(screen);
    present(stack, animated);
    return stack;
}

void NavigationStack::dismiss(bool animated) {
    if (!presented_) {
        // A stack that presents nothing asks the stack it is presented from to dismiss it, so a
        // presented stack can close itself.
        if (presenting_) presenting_->dismiss(animated);
        return;
    }
    finishTransition();
    const bool hooks = onScreen_;
    QPointer<NavigationStack> stack = presented_.data();
    QPointer<Screen> over = stack->visibleTop();
    QPointer<Screen> under = topScreen();
    // Cleared before anything else, so visibleTop and frontScreen stop reaching it. With the chain
    // off, its hideEvent returns early and calls no hooks of its own.
    presented_ = nullptr;
    stack->setOnScreenChain(false);
    if (hooks) {
        if (over) over->viewWillDisappear();
        if (under) under->viewWillAppear();
    }
    runTransition({{stack.data(), {0, 0}, {0, height()}}}, animated, [stack, over, under, hooks] {
        if (stack) {
            stack->hide();
            // Deleted once off screen; its screens go with it.
            stack->deleteLater();
        }
        if (hooks) {
            if (over) over->viewDidDisappear();
            if (under) under->viewDidAppear();
        }
    });
}

Screen* NavigationStack::visibleTop() const {
    return presented_ ? presented_->visibleTop() : topScreen();
}

// Carried down the whole chain of presented stacks.
void NavigationStack::setOnScreenChain(bool on) {
    onScreen_ = on;
    if (presented_) presented_->setOnScreenChain(on);
}

void NavigationStack::setNavigationBarHidden(bool hidden) {
    // No change means no relayout.
    if (bar_->isHidden() == hidden) return;
    bar_->setHidden(hidden);
    layoutContent();
}

bool NavigationStack::isNavigationBarHidden() const { return bar_->isHidden(); }

void NavigationStack::layoutContent() {
    // Pending moves finish first, so they cannot later move widgets away from the new geometry.
    finishTransition();
    const int barH = bar_->isHidden() ? 0 : Style::kNavBarHeight;
    // The bar keeps its height when hidden; only the content grows into its place.
    bar_->setGeometry(0, 0, width(), Style::kNavBarHeight);
    content_->setGeometry(0, barH, width(), height() - barH);
    for (Screen* s : screens_) s->setGeometry(content_->rect());
    if (presented_) presented_->setGeometry(rect());
}

void NavigationStack::resizeEvent(QResizeEvent*) { layoutContent(); }

void NavigationStack::showEvent(QShowEvent* e) {
    // Window-system shows, and shows while already on screen, are ignored.
    if (e->spontaneous() || onScreen_) return;
    onScreen_ = true;
    // A presented stack gets its own show event and calls its own hooks.
    if (presented_) return;
    if (Screen* top = topScreen()) {
        top->viewWillAppear();
        top->viewDidAppear();
    }
}

void NavigationStack::hideEvent(QHideEvent* e) {
    if (e->spontaneous() || !onScreen_) return;
    finishTransition();
    // While another stack is presented, this stack's top is not the visible one, so only onScreen_
    // is cleared.
    const bool ownTop = !presented_;
    onScreen_ = false;
    if (!ownTop) return;
    if (Screen* top = topScreen()) {
        top->viewWillDisappear();
        top->viewDidDisappear();
    }
}

void NavigationStack::runTransition(QList<Move> moves, bool animated, std::function<void()> done) {
    // Moves of widgets already gone are dropped; for example, the first push has no screen to move
    // away.
    moves.removeIf([](const Move& m) { return m.widget.isNull(); });
    // Each widget is placed at its start before the stack draws again.
    for (const Move& m : moves) m.widget->move(m.from);
    moves_ = std::move(moves);
    transitionDone_ = std::move(done);
    // Without animation the done step runs inside this call.
    if (!animated || !Animations::enabled() || !isVisible()) {
        finishTransition();
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    for (const Move& m : moves_) {
        auto* a = new QPropertyAnimation(m.widget, "pos", group);
        a->setDuration(Animations::kTransitionMs);
        a->setStartValue(m.from);
        a->setEndValue(m.to);
        a->setEasingCurve(QEasingCurve::OutCubic);
    }
    animation_ = group;
    connect(group, &QAbstractAnimation::finished, this, &NavigationStack::finishTransition);
    // The group deletes itself when stopped; animation_ only watches it.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigationStack::finishTransition() {
    if (animation_) {
        QParallelAnimationGroup* group = animation_;
        animation_ = nullptr;
        // Disconnected before stop, so stopping cannot call finishTransition a second time.
        disconnect(group, nullptr, this, nullptr);
        group->stop();
    }
    for (const Move& m : moves_)
        if (m.widget) m.widget->move(m.to);
    moves_.clear();
    // The done step is taken out and cleared before it runs, so a done step that starts another
    // transition finds none pending and never runs twice.
    if (auto done = std::move(transitionDone_)) {
        transitionDone_ = nullptr;
        done();
    }
}

}  // namespace qlgui

namespace qlgui {

bool NavigationStack::isBackKey(const QKeyEvent* event) {
    // The keypad flag is masked off, so keypad keys count as unmodified.
    const int mods = static_cast<int>(event->modifiers()) & ~static_cast<int>(Qt::KeypadModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
    // Escape, Back and Backspace count only without modifiers; Left counts only with Alt or Meta
    // alone.
    case Qt::Key_Backspace: return mods == 0;
    // Some keyboard maps report the Alt key as Meta.
    case Qt::Key_Left: return mods == static_cast<int>(Qt::AltModifier) || mods == static_cast<int>(Qt::MetaModifier);
    default: return false;
    }
}

namespace {

// A button the user could press now: on screen, enabled, not in the middle of going away.
QAbstractButton* pressable(QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

}  // namespace

bool NavigationStack::goBack() {
    NavigationStack* stack = this;
    while (stack->presented()) stack = stack->presented();
    Screen* top = stack->topScreen();
    // Refused during a transition; returning false leaves the key to the widgets above.
    if (!top || stack->isTransitioning()) return false;
    // The screen's own back button first: it may do more than pop (close a presented login, go
    // back to the root).
    QAbstractButton* back = pressable(top->leftItem());
    // Falls back to the bar's own back button; with neither, the key goes unhandled.
    if (!back) back = pressable(stack->navigationBar()->backButton());
    if (!back) return false;
    // click() takes the same path a tap does, so whatever the button's owner does on a tap happens
    // here too.
    back->click();
    return true;
}

bool NavigationStack::handleKey(QKeyEvent* event) {
    if (isBackKey(event)) return goBack();
    // Return and Enter press the front screen's default button, if it can be pressed now.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    Screen* front = frontScreen();
    QAbstractButton* button = front ? pressable(front->defaultButton()) : nullptr;
    if (!button) return false;
    button->click();
    return true;
}

void NavigationStack::keyPressEvent(QKeyEvent* event) {
    // Keys no widget of the screens took come here on their way up to the window.
    if (handleKey(event)) event->accept();
    else QWidget::keyPressEvent(event);
}

// Uses the same walk as goBack, to the stack presented over all others.
Screen* NavigationStack::frontScreen() const {
    const NavigationStack* stack = this;
    while (stack->presented()) stack = stack->presented();
    return stack->topScreen();
}

}  // namespace qlgui
