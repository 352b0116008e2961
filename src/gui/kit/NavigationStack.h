#pragma once
// The navigation stack: a 44-point navigation bar over the screen on top of a stack of screens.
// Pushing and popping slide the screens sideways; a presented stack covers this one, bar
// included, sliding up from the bottom. With animations off (Animations) every change is
// complete, hooks included, when the call returns.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QLabel;
class QParallelAnimationGroup;

namespace qlgui {

class PictureButton;
class Screen;

// The bar of a navigation stack: background picture, centred bold white title, the top
// screen's left and right items, and a back button for screens that bring none.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    QString title() const;
    // The stack's own back button, shown for a screen below the root that has no left item.
    PictureButton* backButton() const { return back_; }

    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& tint);

    // The tint every bar takes from now on (existing bars follow too).
    static void setDefaultTint(const QColor& tint);
    static QColor defaultTint();

signals:
    void backTapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class NavigationStack;
    void showItemsOf(Screen* screen, bool canGoBack);
    void layoutItems();

    QColor tint_;
    QPointer<Screen> screen_;
    QPointer<QWidget> left_, right_;
    QLabel* title_;
    PictureButton* back_;
};

class Navigator;

class NavigationStack : public QWidget {
    Q_OBJECT
public:
    explicit NavigationStack(Screen* root = nullptr, QWidget* parent = nullptr);
    ~NavigationStack() override;

    // Puts the screen on top; the stack takes ownership.
    void push(Screen* screen, bool animated);
    // Takes the top screen off and deletes it once it is gone. The root stays: false then.
    bool pop(bool animated);
    void popToRoot(bool animated);
    // Pops every screen above `screen`, which must be on the stack.
    void popTo(Screen* screen, bool animated);

    // Covers this stack with another one (taking ownership), or with a new stack whose root is
    // the screen. A stack that already presents one passes the call on to it.
    void present(NavigationStack* stack, bool animated);
    NavigationStack* present(Screen* screen, bool animated);
    // Removes and deletes the stack presented over this one; called on a presented stack that
    // presents nothing itself, it dismisses that stack.
    void dismiss(bool animated);
    NavigationStack* presented() const { return presented_; }
    // The screen the user sees: the top of the last stack presented over this one, or this one's.
    Screen* frontScreen() const;
    NavigationStack* presentingStack() const { return presenting_; }
    // What the screens use to open another feature's screen; a presented stack uses the one of the
    // stack it is presented over.
    void setNavigator(Navigator* navigator) { navigator_ = navigator; }
    Navigator* navigator() const { return navigator_ ? navigator_ : presenting_ ? presenting_->navigator() : nullptr; }

    Screen* topScreen() const { return screens_.isEmpty() ? nullptr : screens_.last(); }
    Screen* rootScreen() const { return screens_.isEmpty() ? nullptr : screens_.first(); }
    QList<Screen*> screens() const { return screens_; }

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const;
    NavigationBar* navigationBar() const { return bar_; }
    // Where the screens are laid: the stack below the bar.
    QWidget* contentArea() const { return content_; }

    // The phone's back and enter keys, for the screen the user sees. Escape, Backspace and Alt+Left
    // go back as its back button does (the screen's own left button, or the stack's), which pops a
    // pushed screen and dismisses a presented one; Enter and Return press its default button.
    // False when the key is none of these or the front screen has nothing to press.
    bool handleKey(QKeyEvent* event);
    static bool isBackKey(const QKeyEvent* event);
    // Presses the front screen's back button, as a back key does; false when it shows none.
    bool goBack();

    bool isTransitioning() const { return static_cast<bool>(transitionDone_); }
    // Completes a running transition at once.
    void finishTransition();

signals:
    void topScreenChanged(qlgui::Screen* screen);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Move {
        QPointer<QWidget> widget;
        QPoint from, to;
    };
    void adopt(Screen* screen);
    void forget(Screen* screen);
    void refreshBar();
    void layoutContent();
    bool showsTop() const { return onScreen_ && !presented_; }
    void setOnScreenChain(bool on);
    Screen* visibleTop() const;
    void runTransition(QList<Move> moves, bool animated, std::function<void()> done);

    NavigationBar* bar_;
    QWidget* content_;
    QList<Screen*> screens_;
    QPointer<NavigationStack> presented_;
    QPointer<NavigationStack> presenting_;
    Navigator* navigator_ = nullptr;
    bool onScreen_ = false;

    QPointer<QParallelAnimationGroup> animation_;
    QList<Move> moves_;
    std::function<void()> transitionDone_;
};

}  // namespace qlgui
