// Lists that scroll as on a phone, offscreen: a drag scrolls and never taps, a tap still taps, a
// flick glides on, a pull past the top refreshes and the header never lets the screen behind
// the list show through.

#include "GuiGestures.h"
#include "GuiWait.h"
#include "kit/Animations.h"
#include "kit/DragScrolling.h"
#include "kit/ListFooter.h"
#include "kit/ListView.h"
#include "kit/PullToRefresh.h"
#include "kit/Style.h"

#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QStringListModel>

#include <gtest/gtest.h>

using namespace qlgui;

namespace {

class DragScrollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        // A red screen behind the list, to see whether anything of it shows through.
        screen.resize(320, 480);
        screen.setAutoFillBackground(true);
        QPalette red = screen.palette();
        red.setColor(QPalette::Window, Qt::red);
        screen.setPalette(red);
        list = new ListView(&screen);
        list->setGeometry(0, 40, 320, 400);
        list->setBackground(Qt::white);
        QStringList rows;
        for (int i = 0; i < 60; ++i) rows << QStringLiteral("第%1行").arg(i);
        model.setStringList(rows);
        list->setModel(&model);
        screen.show();
    }
    QWidget* rows() const { return list->viewport(); }
    int scrolled() const { return list->verticalScrollBar()->value(); }
    bool settled() const { return DragScrolling::scrollerOf(list)->state() == QScroller::Inactive; }
    // The colour at a point of the list, as drawn on the screen.
    QColor drawnAt(QPoint inList) { return screen.grab().toImage().pixelColor(list->mapTo(&screen, inList)); }

    QWidget screen;
    QStringListModel model;
    ListView* list = nullptr;
};

}  // namespace

TEST_F(DragScrollingTest, ADragScrollsWithoutTappingAndATapStillTaps) {
    QSignalSpy taps(list, &QAbstractItemView::clicked);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    qltest::drag(rows(), QPoint(160, 300), QPoint(160, 50));
    ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
    EXPECT_GT(scrolled(), 150);
    EXPECT_TRUE(taps.isEmpty());

    const int before = scrolled();
    const QModelIndex under = list->indexAt(QPoint(160, 100));
    QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(160, 100));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.front().front().toModelIndex(), under);
    EXPECT_EQ(scrolled(), before);
    EXPECT_FALSE(list->selectionModel()->hasSelection());

    // Back down past the top: the list springs back to its first row.
    qltest::drag(rows(), QPoint(160, 50), QPoint(160, 390));
    ASSERT_TRUE(qltest::runUntil([&] { return settled() && scrolled() == 0; }));
    EXPECT_EQ(list->viewport()->y(), 0);
    EXPECT_TRUE(taps.size() == 1);
}

TEST_F(DragScrollingTest, AFingerOnATouchScreenDragsToo) {
    static QPointingDevice* screenDevice = QTest::createTouchDevice();
    const QPoint from(160, 300);
    QTest::touchEvent(rows(), screenDevice).press(0, from, rows());
    for (int i = 1; i <= 10; ++i) {
        qltest::gestureTime(20);
        QTest::touchEvent(rows(), screenDevice).move(0, from - QPoint(0, 25 * i), rows());
    }
    qltest::gestureTime(120);
    QTest::touchEvent(rows(), screenDevice).release(0, from - QPoint(0, 250), rows());
    ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
    EXPECT_GT(scrolled(), 150);
}

TEST_F(DragScrollingTest, AFlickGlidesOnAfterTheFingerLeaves) {
    qltest::flick(rows(), QPoint(160, 350), QPoint(160, 150));
    const int released = scrolled();
    ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
    EXPECT_GT(scrolled(), released + 50);
}

TEST_F(DragScrollingTest, PullingPastTheTopRefreshesOnTheListsBackground) {
    auto* pull = new PullToRefresh(list);
    QSignalSpy refreshes(pull, &PullToRefresh::refreshRequested);

    // The pull is held with the finger down: the header shows in the gap, on white.
    qltest::Finger finger(rows(), QPoint(160, 20));
    finger.moveTo(QPoint(160, 260));
    EXPECT_EQ(pull->state(), PullToRefresh::State::ReadyToRelease);
    EXPECT_GE(pull->pullDistance(), 65);
    EXPECT_EQ(list->viewport()->y(), pull->pullDistance());
    EXPECT_EQ(drawnAt(QPoint(300, 5)), QColor(Qt::white));
    finger.lift();

    EXPECT_EQ(refreshes.size(), 1);
    EXPECT_EQ(pull->state(), PullToRefresh::State::Refreshing);
    ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
    EXPECT_EQ(pull->pullDistance(), 65) << "the header stays open while the scroller springs back";
    pull->finishRefreshing();
    EXPECT_EQ(list->viewport()->y(), 0);

    // A pull taken back below the threshold before letting go, and a short one, only spring back.
    for (int back : {40, 0}) {
        qltest::Finger again(rows(), QPoint(160, 20));
        again.moveTo(QPoint(160, 260));
        ASSERT_EQ(pull->state(), PullToRefresh::State::ReadyToRelease);
        again.moveTo(QPoint(160, 60 + back), 5);
        // The scroller follows the finger on its own clock; a busy machine lets it lag a little.
        EXPECT_TRUE(qltest::runUntil([&] { return pull->state() == PullToRefresh::State::Pulling; }, 1000));
        again.lift();
        ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
        EXPECT_EQ(pull->state(), PullToRefresh::State::Idle);
        EXPECT_EQ(list->viewport()->y(), 0);
    }
    // While a refresh runs, a drag is the list's own and starts no other.
    pull->beginRefreshing();
    qltest::drag(rows(), QPoint(160, 20), QPoint(160, 260));
    ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
    EXPECT_EQ(pull->pullDistance(), 65);
    EXPECT_EQ(refreshes.size(), 2);
}

TEST_F(DragScrollingTest, TheFooterShowsTheListsBackground) {
    list->setBackground(Qt::blue);
    list->setFooterLoading(true);
    ASSERT_TRUE(list->footer()->isVisible());
    EXPECT_EQ(drawnAt(QPoint(20, list->height() - 5)), QColor(Qt::blue));
    list->setFooterLoading(false);
    EXPECT_FALSE(list->footer()->isVisible());
}

TEST_F(DragScrollingTest, ASidewaysSwipeRevealsTheRowActionWithoutTapping) {
    QSignalSpy taps(list, &QAbstractItemView::clicked);
    std::vector<int> acted;
    list->setRowAction(QStringLiteral("删除"), [&](int row) { acted.push_back(row); });
    const QRect third = list->visualRect(model.index(2));

    qltest::drag(rows(), QPoint(250, third.center().y()), QPoint(120, third.center().y() + 4));
    ASSERT_NE(list->rowActionButton(), nullptr);
    EXPECT_EQ(list->rowActionRow(), 2);
    EXPECT_EQ(list->rowActionButton()->text(), QStringLiteral("删除"));
    EXPECT_EQ(list->rowActionButton()->geometry().right(), third.right()) << "at the row's right end";
    EXPECT_EQ(scrolled(), 0);
    EXPECT_TRUE(taps.isEmpty());

    // A tap elsewhere only takes the button away.
    QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(list->rowActionButton(), nullptr);
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_TRUE(acted.empty());

    // Revealed again, its tap acts on its row once and takes it away.
    qltest::drag(rows(), QPoint(250, third.center().y()), QPoint(120, third.center().y()));
    ASSERT_NE(list->rowActionButton(), nullptr);
    QTest::mouseClick(list->rowActionButton(), Qt::LeftButton);
    EXPECT_EQ(acted, std::vector<int>{2});
    EXPECT_EQ(list->rowActionButton(), nullptr);

    // A drag up and down scrolls as before, and a swipe to the right reveals nothing.
    qltest::drag(rows(), QPoint(160, 300), QPoint(150, 100));
    qltest::drag(rows(), QPoint(60, 100), QPoint(250, 100));
    ASSERT_TRUE(qltest::runUntil([&] { return settled(); }));
    EXPECT_GT(scrolled(), 100);
    EXPECT_EQ(list->rowActionButton(), nullptr);
    EXPECT_TRUE(taps.isEmpty());
}

TEST_F(DragScrollingTest, InEditModeTheControlRevealsTheActionAndTheRestOfTheRowTaps) {
    QSignalSpy taps(list, &QAbstractItemView::clicked);
    std::vector<int> acted;
    list->setRowAction(QStringLiteral("删除"), [&](int row) { acted.push_back(row); });
    QStyleOptionViewItem option;
    option.widget = list;
    EXPECT_EQ(ListView::editIndent(option), 0);
    list->setEditing(true);
    EXPECT_EQ(ListView::editIndent(option), ListView::kEditIndent);

    const QRect second = list->visualRect(model.index(1));
    QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(20, second.center().y()));
    EXPECT_EQ(list->rowActionRow(), 1);
    EXPECT_TRUE(taps.isEmpty());
    QTest::mouseClick(list->rowActionButton(), Qt::LeftButton);
    EXPECT_EQ(acted, std::vector<int>{1});

    QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(200, second.center().y()));
    EXPECT_EQ(taps.size(), 1);
    // The control is drawn: red at its middle.
    EXPECT_EQ(drawnAt(QPoint(14, second.center().y() - 6)), Style::destructive());

    list->setEditing(false);
    QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(20, second.center().y()));
    EXPECT_EQ(list->rowActionButton(), nullptr);
    EXPECT_EQ(taps.size(), 2);
}

TEST_F(DragScrollingTest, ASwipedRowSlidesAsideForItsButtonAndBack) {
    QStringList rows;
    for (int i = 0; i < 10; ++i) rows << QStringLiteral("第%1行 国考申论历年真题精讲与范文点评").arg(i);
    model.setStringList(rows);
    list->setRowAction(QStringLiteral("加入下载"), [](int) {});
    const QRect third = list->visualRect(model.index(2));
    const QImage before = list->viewport()->grab(third).toImage();

    qltest::drag(this->rows(), QPoint(250, third.center().y()), QPoint(120, third.center().y()));
    ASSERT_NE(list->rowActionButton(), nullptr);
    const int slide = list->rowSlide();
    EXPECT_EQ(slide, list->rowActionButton()->width()) << "slid just far enough to show the whole button";
    EXPECT_EQ(list->rowActionButton()->geometry().left(), third.right() + 1 - slide);
    // The row's text moved left with it, none of it under the button.
    const QImage after = list->viewport()->grab(third).toImage();
    int moved = 0, differing = 0;
    for (int y = 0; y < before.height(); y += 2)
        for (int x = slide; x < before.width(); ++x) {
            if (before.pixel(x, y) == before.pixel(0, 0)) continue;  // background
            ++moved;
            differing += after.pixel(x - slide, y) != before.pixel(x, y);
        }
    EXPECT_GT(moved, 200);
    EXPECT_LT(differing * 20, moved) << "drawn " << slide << " points further left";

    // A touch elsewhere slides it back: the row is as before and the button is gone.
    QTest::mouseClick(this->rows(), Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(list->rowSlide(), 0);
    EXPECT_EQ(list->rowActionButton(), nullptr);
    EXPECT_EQ(list->viewport()->grab(third).toImage(), before);
}
