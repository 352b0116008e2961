/*
 * Exercises the column tab strip offscreen with eight names too wide for 320 points. A tap chooses
 * a tab and reports it, even when it is already chosen. A sideways drag only scrolls, clamped to
 * the strip's maximum offset. Replacing the columns keeps the chosen name where it still exists,
 * or falls back to the first and says so. Choosing a far tab scrolls it fully into view. The
 * strip's shadow follows its position, visibility and stacking. The `Strip` helper sizes, fills
 * and shows a strip, and taps at the centre of a tab's rectangle.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "GuiWait.h"
#include "kit/Animations.h"
#include "kit/ColumnTabStrip.h"

using namespace qlgui;

namespace {

const QStringList kSubscribed{"头条", "国考", "行测", "申论", "面试", "北京", "时政", "内蒙古"};

struct Strip {
    ColumnTabStrip strip;
    explicit Strip(const QStringList& names = kSubscribed) {
        strip.resize(320, ColumnTabStrip::kHeight);
        strip.setColumns(names);
        strip.show();
    }
    // tabRect is in the strip's own coordinates after scrolling; `inView` compares it with
    // tabArea, so a tap at its centre lands on the tab as currently drawn.
    void tap(int index) { QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(index).center()); }
};

// True only when the whole tab lies inside the visible tab area; a partly shown tab counts as out
// of view.
bool inView(const ColumnTabStrip& s, int index) { return s.tabArea().contains(s.tabRect(index)); }

TEST(ColumnTabStripTest, TapsChooseTabsAndSignalButDragsOnlyScroll) {
    Strip f;
    ASSERT_EQ(f.strip.selectedIndex(), 0);
    ASSERT_GT(f.strip.maxScrollOffset(), 0) << "eight columns do not fit: the strip must scroll";
    EXPECT_FALSE(f.strip.moreOnLeft());
    EXPECT_TRUE(f.strip.moreOnRight());
    QSignalSpy chosen(&f.strip, &ColumnTabStrip::tabSelected);

    f.tap(2);
    EXPECT_EQ(f.strip.selectedIndex(), 2);
    f.tap(2);  // tapping the chosen tab again is still reported
    f.tap(0);
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
    EXPECT_EQ(chosen[1][0].toInt(), 2);
    EXPECT_EQ(chosen[2][0].toInt(), 0);
    EXPECT_EQ(f.strip.selectedIndex(), 0);

    // A sideways drag scrolls the row and chooses nothing.
    const QPoint start = f.strip.tabRect(2).center();
    QTest::mousePress(&f.strip, Qt::LeftButton, {}, start);
    // An 80-point leftward drag in two moves; the offset expected is 80, or the maximum offset if
    // the row cannot scroll that far.
    QTest::mouseMove(&f.strip, start - QPoint(30, 0));
    QTest::mouseMove(&f.strip, start - QPoint(80, 0));
    QTest::mouseRelease(&f.strip, Qt::LeftButton, {}, start - QPoint(80, 0));
    EXPECT_EQ(chosen.size(), 3);
    EXPECT_EQ(f.strip.selectedIndex(), 0);
    EXPECT_EQ(f.strip.scrollOffset(), std::min(80, f.strip.maxScrollOffset()));
    EXPECT_TRUE(f.strip.moreOnLeft());

    // The edit button at the right end, which no tab reaches under.
    QSignalSpy edit(&f.strip, &ColumnTabStrip::editRequested);
    QAbstractButton* button = f.strip.editButton();
    EXPECT_EQ(button->geometry().right(), f.strip.width() - 1);
    // No tab is hit-tested under the edit button, so a click there only emits editRequested; the
    // tabSelected count stays at 3.
    EXPECT_EQ(f.strip.tabAt(button->geometry().center()), -1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit.size(), 1);
    EXPECT_EQ(chosen.size(), 3);
}

TEST(ColumnTabStripTest, NewColumnsKeepTheChosenNameOrFallBackToTheFirst) {
    struct Case {
        const char* what;
        QStringList before;
        int chosen;
        QStringList after;
        int expected;
        bool fellBack;  // the chosen column went away
    };
    // For example, in "name moved", tab 2 is 北京; in the new list 北京 is at index 1, so the
    // selection becomes 1 and no fallback is reported. In "name removed", 北京 is gone, so the
    // selection falls back to 0 and selectionFellBack carries 0. Emptying gives -1, and filling an
    // empty strip chooses 0; neither case counts as a fallback.
    const Case cases[] = {
            {"name moved", {"头条", "国考", "北京"}, 2, {"头条", "北京", "国考"}, 1, false},
            {"name kept, others added", {"头条", "国考"}, 1, {"头条", "天津", "上海", "国考"}, 3, false},
            {"name removed", {"头条", "国考", "北京"}, 2, {"头条", "国考"}, 0, true},
            {"emptied", {"头条", "国考"}, 1, {}, -1, false},
            {"from empty", {}, -1, {"头条", "国考"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strip f(c.before);
        if (c.chosen >= 0) f.strip.selectTab(c.chosen, false);
        QSignalSpy chosen(&f.strip, &ColumnTabStrip::tabSelected);
        QSignalSpy fellBack(&f.strip, &ColumnTabStrip::selectionFellBack);
        f.strip.setColumns(c.after);
        EXPECT_EQ(f.strip.columns(), c.after);
        EXPECT_EQ(f.strip.selectedIndex(), c.expected);
        EXPECT_TRUE(chosen.isEmpty()) << "reloading the tabs is not a user's choice";
        ASSERT_EQ(fellBack.size(), c.fellBack ? 1 : 0);
        if (c.fellBack) { EXPECT_EQ(fellBack.front().front().toInt(), c.expected); }
    }
}

TEST(ColumnTabStripTest, ChoosingAFarTabScrollsItIntoView) {
    Strip f;
    // Index 7, the last of the eight names, which starts out of view.
    const int last = static_cast<int>(kSubscribed.size()) - 1;
    ASSERT_FALSE(inView(f.strip, last));

    f.strip.selectTab(last, false);
    EXPECT_EQ(f.strip.selectedIndex(), last);
    EXPECT_TRUE(inView(f.strip, last));
    EXPECT_FALSE(f.strip.moreOnRight());
    EXPECT_TRUE(f.strip.moreOnLeft());

    // Out-of-range indices, too high or negative, leave the choice where it was.
    f.strip.selectTab(99, false);  // ignored
    f.strip.selectTab(-1, false);
    EXPECT_EQ(f.strip.selectedIndex(), last);

    // A tab only half in view comes fully into view when tapped.
    f.strip.setScrollOffset(0);
    int half = -1;
    // Finds the first tab that straddles the right edge of the tab area: it starts inside the area
    // and ends past it.
    for (int i = 0; i < f.strip.columns().size() && half < 0; ++i) {
        const QRect r = f.strip.tabRect(i);
        if (r.left() < f.strip.tabArea().right() && r.right() > f.strip.tabArea().right()) half = i;
    }
    ASSERT_GE(half, 0);
    // The tap goes midway between that tab's left edge and the area's edge, the part of it that is
    // visible.
    QTest::mouseClick(&f.strip, Qt::LeftButton, {},
                      QPoint((f.strip.tabRect(half).left() + f.strip.tabArea().right()) / 2, 20));
    EXPECT_EQ(f.strip.selectedIndex(), half);
    EXPECT_TRUE(inView(f.strip, half));

    // With animations on, the row scrolls there over time and ends in the same place.
    Animations::setEnabled(true);
    f.strip.selectTab(0, true);
    // The result is captured before animations are switched off again, and only then checked, so a
    // failed wait cannot leave animations on for later tests.
    const bool arrived = qltest::runUntil([&] { return f.strip.scrollOffset() == 0; });
    Animations::setEnabled(false);
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(inView(f.strip, 0));
}

}  // namespace

TEST(ColumnTabStripTest, ShadowStaysJustBelowTheStripAndAboveWhatItCovers) {
    QWidget screen;
    screen.resize(320, 568);
    auto* list = new QWidget(&screen);
    list->setGeometry(0, 39, 320, 400);
    auto* strip = new ColumnTabStrip(&screen);
    strip->setGeometry(0, 0, 320, ColumnTabStrip::kHeight);
    strip->setShadow(QColor(211, 211, 211, 51));
    strip->setColumns(kSubscribed);
    screen.show();
    QWidget* shadow = strip->shadow();
    ASSERT_TRUE(shadow);
    // Negative one means the shadow sits directly before the strip among the screen's children,
    // that is, just under it in stacking order.
    auto order = [&] { return screen.children().indexOf(shadow) - screen.children().indexOf(strip); };

    // The column lists are raised over the home, then the strip again: its shadow comes along.
    list->raise();
    strip->raise();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->geometry().top(), ColumnTabStrip::kHeight);
    EXPECT_EQ(order(), -1) << "directly under the strip";
    EXPECT_GT(screen.children().indexOf(shadow), screen.children().indexOf(list));
    // The shadow's top row returns the list below it, so the shadow does not take mouse input.
    EXPECT_EQ(screen.childAt(160, ColumnTabStrip::kHeight), list) << "taps go through the shadow";

    strip->move(0, 20);
    // The shadow keeps to the strip's bottom edge when the strip moves, and hides and shows with
    // it.
    EXPECT_EQ(shadow->geometry().top(), 20 + ColumnTabStrip::kHeight);
    strip->hide();
    EXPECT_FALSE(shadow->isVisible());
    strip->show();
    EXPECT_TRUE(shadow->isVisible());
}
