/*
 * Builds the screen base: the constructor sets the cut title and installs left and right items for
 * the navigation bar to show, and also re-applies the style's bar tint. backTapped pops the screen
 * from whatever stack holds it.
 */
#include "kit/NavBarScreen.h"

#include <QStringView>

#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"

namespace qlgui {

QString NavBarScreen::cutTitle(const QString& title) {
    // Counts code points, not UTF-16 units. cutAt records the index where the tenth code point
    // begins.
    constexpr qsizetype kLongest = 9;
    // Count code points, so that a character outside the basic plane is never split.
    qsizetype chars = 0, cutAt = 0;
    for (qsizetype i = 0; i < title.size(); ++i) {
        // A low surrogate right after a high one belongs to the same code point, so the pair
        // counts once. For "abcdefghij", chars reaches 10 at i = 9, so cutAt = 9 and the result is
        // "abcdefghi...". A nine-character title is returned unchanged.
        if (title.at(i).isLowSurrogate() && i > 0 && title.at(i - 1).isHighSurrogate()) continue;
        ++chars;
        if (chars == kLongest + 1) cutAt = i;
    }
    if (chars <= kLongest) return title;
    return title.left(cutAt) + QStringLiteral("...");
}

NavBarScreen::NavBarScreen(const QString& title, std::optional<QString> leftButtonName,
                           std::optional<QString> rightButtonName, QWidget* parent)
    : Screen(parent) {
    setTitle(cutTitle(title));
    if (leftButtonName) {
        back_ = new PictureButton(QStringLiteral("back.png"), QStringLiteral("back_highlit.png"));
        back_->setGeometry(20, 16, 51, 31);
        back_->setText(QStringLiteral("   ") + *leftButtonName);
        connect(back_, &QAbstractButton::clicked, this, [this] { backTapped(); });
        setLeftItem(back_);
    } else {
        // An empty item takes the left place, so the stack shows no back button of its own.
        auto* empty = new QWidget;
        // The placeholder has zero size and lets touches through, so it takes no room and blocks
        // nothing. The bar's own back button also stays hidden, because a left item is set.
        empty->setAttribute(Qt::WA_TransparentForMouseEvents);
        empty->resize(0, 0);
        setLeftItem(empty);
        setHidesBackButton(true);
    }
    if (rightButtonName) {
        right_ = new PictureButton(QStringLiteral("rightButton.png"));
        right_->setGeometry(220, 16, 80, 28);
        right_->setText(*rightButtonName);
        connect(right_, &QAbstractButton::clicked, this, &NavBarScreen::rightButtonClicked);
        setRightItem(right_);
    }
    // Runs for every screen built. NavigationBar::setDefaultTint returns at once when the tint is
    // unchanged, and otherwise also recolours bars already shown.
    NavigationBar::setDefaultTint(Style::barTint());
}

PictureButton* NavBarScreen::setDoneButton(std::function<void()> action) {
    auto* done = new PictureButton(QStringLiteral("Done_nomal.png"), QStringLiteral("Done_highlit.png"));
    done->setFixedSize(47, 31);
    // The lambda owns the action from here; each tap calls it again.
    connect(done, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    setRightItem(done);
    return done;
}

void NavBarScreen::backTapped() {
    // Nothing happens when the screen is not on a stack, and pop refuses when this is the stack's
    // only screen.
    if (NavigationStack* stack = navigationStack()) stack->pop(true);
}

}  // namespace qlgui
