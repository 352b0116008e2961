/*
 * Tests the kit's widgets and helpers one at a time inside the shared QApplication: alerts and
 * action sheets, timed overlay notices, the tab frame with its lazily built sections, the
 * first-paint hook, the Qt main queue, the phone window's status bar, and the waiting and reload
 * cover views. Each test owns a top-level widget on its stack, so children made inside it go with
 * it. The tests drive widgets through direct calls and QTest clicks and key presses. Timed
 * behaviour is awaited with qltest::runUntil, and objects freed by deleteLater are checked through
 * QPointer after qltest::flushDeletes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "GuiWait.h"
#include "kit/Alert.h"
#include "kit/FirstPaint.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/QtMainQueue.h"
#include "kit/ReloadButton.h"
#include "kit/Screen.h"
#include "kit/Spinner.h"
#include "kit/Style.h"
#include "kit/TabFrame.h"
#include "kit/WaitingView.h"
#include "platform/NetworkActivity.h"

using namespace qlgui;

namespace {

TEST(AlertTest, AnswersAfterClosingAndStacks) {
    QWidget window;
    window.resize(Style::kScreenWidth, Style::kScreenHeight);
    QLabel* child = new QLabel(&window);

    std::vector<int> answers;
    bool closedWhenAnswered = false;
    // The fifth argument is the button Escape presses (the third alert passes 1 and Escape answers
    // 1); the sixth comes back from tag(); the callback gets the pressed index.
    Alert* first = Alert::show(child, QString(), QStringLiteral("您确定要注销当前的账号吗?"),
                               {QStringLiteral("取消"), QStringLiteral("确定")}, 0, 7, [&](int i) {
                                   answers.push_back(i);
                                   // Records whether the alert had already left the window when
                                   // its callback ran; checked below.
                                   closedWhenAnswered = Alert::visible(&window) == nullptr;
                               });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &window) << "covers the whole window, not the asking widget";
    EXPECT_EQ(first->geometry(), window.rect());
    EXPECT_EQ(Alert::visible(&window), first);
    EXPECT_EQ(first->tag(), 7);
    EXPECT_EQ(first->message(), QStringLiteral("您确定要注销当前的账号吗?"));
    EXPECT_EQ(first->buttons(), (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    // Two buttons sit side by side.
    EXPECT_EQ(first->button(0)->y(), first->button(1)->y());

    int secondAnswer = -1;
    // A second alert on the same window becomes the visible one; when it closes, the first is
    // visible again.
    Alert* second = Alert::show(&window, QStringLiteral("警告"), QStringLiteral("msg"),
                                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, -1, 10000,
                                [&](int i) { secondAnswer = i; });
    EXPECT_EQ(Alert::visible(&window), second);
    EXPECT_LT(second->button(0)->y(), second->button(1)->y()) << "three buttons are stacked";

    // An index past the last button is ignored and the alert stays up.
    second->press(5);  // no such button
    EXPECT_EQ(Alert::visible(&window), second);
    second->button(2)->click();
    EXPECT_EQ(secondAnswer, 2);
    EXPECT_EQ(Alert::visible(&window), first);

    first->press(1);
    // The first press closed the alert, so this one reaches no callback and `answers` holds only
    // 1.
    first->press(0);  // a closed alert answers once
    EXPECT_EQ(answers, (std::vector<int>{1}));
    EXPECT_TRUE(closedWhenAnswered);
    QPointer<Alert> gone = first;
    // The closed alert is freed through deleteLater, so it is gone only once deferred deletes have
    // run.
    qltest::flushDeletes();
    EXPECT_FALSE(gone);

    // Escape presses the cancel button.
    int cancelled = -1;
    Alert* third = Alert::show(&window, {}, QStringLiteral("m"), {QStringLiteral("OK"), QStringLiteral("取消")}, 1, 0,
                               [&](int i) { cancelled = i; });
    QTest::keyClick(third, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
}

TEST(AlertTest, ActionSheetPressesAndReportsItsButtons) {
    QWidget window;
    window.resize(Style::kScreenWidth, Style::kScreenHeight);
    int answer = -1;
    ActionSheet* sheet = ActionSheet::show(&window, QStringLiteral("设置封面"),
                                           {QStringLiteral("从相册选择"), QStringLiteral("使用相机拍照"), QStringLiteral("取消")},
                                           2, -1, [&](int i) { answer = i; });
    ASSERT_EQ(ActionSheet::visible(&window), sheet);
    // An action sheet is not reported as an alert of the window.
    EXPECT_EQ(Alert::visible(&window), nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("设置封面"));
    // The cancel button stands apart, below the others.
    const QPoint cancelAt = sheet->button(2)->mapTo(sheet, QPoint(0, 0));
    const QPoint cameraAt = sheet->button(1)->mapTo(sheet, QPoint(0, 0));
    // Strictly greater: the cancel button's top lies below the camera button's bottom with a gap
    // between them.
    EXPECT_GT(cancelAt.y(), cameraAt.y() + sheet->button(1)->height());
    EXPECT_LE(cancelAt.y() + sheet->button(2)->height(), sheet->height());
    sheet->button(1)->click();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(ActionSheet::visible(&window), nullptr);
}

TEST(OverlayNoticeTest, ShowsAfterItsDelayAndGoesAfterItsTime) {
    QWidget view;
    view.resize(320, 480);
    view.show();
    // The third argument is how long the notice stays; the wait for its deletion is bounded by
    // runUntil's default three seconds.
    QPointer<OverlayNotice> now = OverlayNotice::show(&view, QStringLiteral("已添加到下载列表"), 0.2);
    ASSERT_TRUE(now);
    EXPECT_EQ(OverlayNotice::visible(&view), now.data());
    EXPECT_FALSE(now->hasOrangeView());
    EXPECT_TRUE(qltest::runUntil([&] { return now.isNull(); }));
    EXPECT_EQ(OverlayNotice::visible(&view), nullptr);

    // The fourth argument turns on the orange view; the fifth delays the notice, so it is not
    // visible straight after show.
    QPointer<OverlayNotice> later = OverlayNotice::show(&view, QStringLiteral("此视频数据加载失败!"), 0.2, true, 0.2);
    EXPECT_EQ(OverlayNotice::visible(&view), nullptr) << "waits for its delay";
    EXPECT_TRUE(qltest::runUntil([&] { return OverlayNotice::visible(&view) == later.data(); }));
    EXPECT_TRUE(later->hasOrangeView());
    EXPECT_TRUE(qltest::runUntil([&] { return later.isNull(); }));

    // Without a time it stays until closed.
    QPointer<OverlayNotice> sticky = OverlayNotice::show(&view, QStringLiteral("正在提交"), 0);
    // One pass of the event loop, so a notice that closed on a zero-time timer would already be
    // gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(OverlayNotice::visible(&view), sticky.data());
    sticky->close();
    qltest::flushDeletes();
    EXPECT_FALSE(sticky);
}

TEST(OverlayNoticeTest, NoticesOfAWindowTakeTurnsAndTheSameTextReplaces) {
    QWidget window;
    window.resize(320, 480);
    auto* home = new QWidget(&window);
    auto* column = new QWidget(&window);
    window.show();
    // Texts of the notices visible over home and column; while they take turns, the list holds at
    // most one.
    auto shown = [&] {
        QStringList texts;
        for (QWidget* over : {home, column})
            if (OverlayNotice* n = OverlayNotice::visible(over)) texts << n->text();
        return texts;
    };

    // Raised together at start, over different views of one window: one shows, the others wait.
    const QString failed = QStringLiteral("数据更新异常"), noVideo = QStringLiteral("该视频还没有数据!"),
                  stale = QStringLiteral("数据更新失败");
    QPointer<OverlayNotice> first = OverlayNotice::show(home, failed, 0.2, true);
    QPointer<OverlayNotice> waiting = OverlayNotice::show(home, noVideo, 0.2);
    QPointer<OverlayNotice> other = OverlayNotice::show(column, stale, 0.2, true);
    // Three notices raised at once over two views of one window, and only the first shows.
    EXPECT_EQ(shown(), QStringList{failed});

    // The same text again takes the place of the one showing, or of the one waiting.
    QPointer<OverlayNotice> again = OverlayNotice::show(home, failed, 0.2, true);
    QPointer<OverlayNotice> waitingAgain = OverlayNotice::show(home, noVideo, 0.2);
    qltest::flushDeletes();
    EXPECT_FALSE(first);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(OverlayNotice::visible(home), again.data());

    // When `again` runs out, the waiting noVideo shows, then the stale notice over column, in the
    // order they were raised.
    ASSERT_TRUE(qltest::runUntil([&] { return shown() == QStringList{noVideo}; }));
    EXPECT_FALSE(again);
    ASSERT_TRUE(qltest::runUntil([&] { return shown() == QStringList{stale}; }));
    EXPECT_FALSE(waitingAgain);
    ASSERT_TRUE(qltest::runUntil([&] { return other.isNull(); }));
    EXPECT_TRUE(shown().isEmpty());

    // A view taken away with its notice on screen lets the next one show.
    auto* gone = new QWidget(&window);
    // A time of 0 keeps this notice up, so `after` waits hidden behind it until its view is
    // deleted.
    OverlayNotice::show(gone, QStringLiteral("正在提交"), 0);
    QPointer<OverlayNotice> after = OverlayNotice::show(home, QStringLiteral("已添加到下载列表"), 0.2);
    EXPECT_TRUE(after->isHidden());
    delete gone;
    // `after` is checked first so a deleted notice counts as failure rather than matching a null
    // visible().
    EXPECT_TRUE(qltest::runUntil([&] { return after && OverlayNotice::visible(home) == after.data(); }));
}

// Counts the Screen appear and disappear hooks, so a test can check each show or hide calls them
// once.
class CountingScreen : public Screen {
public:
    int appeared = 0, disappeared = 0;
    void viewDidAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
};

TEST(TabFrameTest, SwitchesSectionsAndReportsBarTaps) {
    TabFrame frame;
    frame.resize(320, 504);
    auto* news = new CountingScreen;
    auto* open = new CountingScreen;
    auto* mall = new QWidget;
    EXPECT_EQ(frame.addSection(news), 0);
    frame.addSection(open);
    frame.addSection(mall);
    EXPECT_EQ(frame.currentIndex(), 0) << "the first section is current";
    frame.show();
    EXPECT_EQ(news->appeared, 1);
    EXPECT_TRUE(news->isVisible());
    // The section fills the frame minus the tab bar; the bar takes the bottom kTabBarHeight
    // pixels.
    EXPECT_EQ(news->geometry(), QRect(0, 0, 320, 504 - Style::kTabBarHeight));
    EXPECT_EQ(frame.tabBar()->geometry(), QRect(0, 504 - Style::kTabBarHeight, 320, Style::kTabBarHeight));

    frame.setCurrentIndex(1);
    EXPECT_TRUE(open->isVisible());
    EXPECT_FALSE(news->isVisible());
    EXPECT_EQ(news->disappeared, 1);
    EXPECT_EQ(open->appeared, 1);
    // An index past the last section is ignored and the current one stays.
    frame.setCurrentIndex(7);  // no such section
    EXPECT_EQ(frame.currentIndex(), 1);

    // A tap on the bar reports the section under it and changes nothing by itself.
    QSignalSpy taps(&frame, &TabFrame::tabBarTapped);
    // With three sections across 320 pixels, x=300 falls in the last section and x=10 in the
    // first.
    QTest::mouseClick(frame.tabBar(), Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseClick(frame.tabBar(), Qt::LeftButton, {}, QPoint(10, 20));
    ASSERT_EQ(taps.count(), 2);
    EXPECT_EQ(taps.at(0).at(0).toInt(), 2);
    EXPECT_EQ(taps.at(1).at(0).toInt(), 0);
    EXPECT_EQ(frame.currentIndex(), 1);

    // A button laid over the bar takes its own touches.
    auto* button = new QPushButton(frame.tabBar());
    button->setGeometry(0, 0, 42, 42);
    button->show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    // The click goes to the child under (10, 10), the button, as a real press would; the bar emits
    // no tap.
    QTest::mouseClick(frame.tabBar()->childAt(10, 10), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(taps.count(), 2);

    // `news` was already counted as gone at the switch, so only the current section hears the
    // hide.
    frame.hide();
    EXPECT_EQ(open->disappeared, 1) << "the shown section leaves with the frame";
}

TEST(TabFrameTest, ASectionGivenAsAMakerIsBuiltWhenFirstNeeded) {
    TabFrame frame;
    frame.resize(320, 504);
    int made = 0;
    CountingScreen* open = nullptr;
    frame.addSection(new CountingScreen);
    // The comma expression counts the build and returns the new screen, keeping it in `open` for
    // the checks.
    frame.addSection([&] { return ++made, open = new CountingScreen; });
    frame.addSection([&] { return ++made, new QWidget; });
    frame.show();
    EXPECT_EQ(made, 0) << "showing the frame builds only the first section";

    // Shown: built in the content area, under the bar, and it appears.
    frame.setCurrentIndex(1);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(frame.section(1), open);
    EXPECT_EQ(open->parentWidget(), &frame);
    EXPECT_EQ(open->geometry(), frame.contentRect());
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->appeared, 1);
    // A point 10 pixels above the bottom still hits the bar, so the built section does not cover
    // it.
    EXPECT_EQ(frame.childAt(10, 504 - 10), frame.tabBar());

    // The rest at once, each only once; a section not shown stays hidden.
    frame.makeSections();
    // The second call finds every section built and makes nothing more.
    frame.makeSections();
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(frame.section(2)->isVisible());
}

TEST(FirstPaintTest, WorkAfterTheFirstPaintRunsOnceUnlessAQuitCameFirst) {
    // Asked to quit in the turn of the first paint (as the start's measure does), the app leaves
    // the work meant for after the frame undone; without a quit that work runs, once.
    for (const bool quitAtPaint : {true, false}) {
        QWidget widget;
        widget.resize(100, 100);
        int ran = 0;
        struct QuitAtPaint : QObject {
            bool eventFilter(QObject*, QEvent* e) override {
                // Posts a quit on each paint without consuming it, so the paint itself goes ahead.
                if (e->type() == QEvent::Paint) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                return false;
            }
        } quitter;
        afterFirstPaint(&widget, [&] { ++ran; });
        if (quitAtPaint) widget.installEventFilter(&quitter);  // asks first: filters go last in, first asked
        widget.show();
        if (quitAtPaint) {
            // Runs until the queued quit from the first paint, then returns.
            QCoreApplication::exec();
            widget.removeEventFilter(&quitter);
        }
        // With a quit the work never runs and this wait simply times out after 300 ms.
        qltest::runUntil([&] { return ran > 0; }, 300);
        // A second paint, to show the work does not run again after the first one.
        widget.update();
        QTest::qWait(20);
        EXPECT_EQ(ran, quitAtPaint ? 0 : 1) << "quit at paint: " << quitAtPaint;
    }
}

TEST(QtMainQueueTest, RunsTasksFromOtherThreadsOnTheGuiThreadInOrder) {
    QtMainQueue queue;
    // makeMain registers this queue as the one ql::MainQueue::main() returns.
    queue.makeMain();
    EXPECT_EQ(&ql::MainQueue::main(), &queue);
    EXPECT_TRUE(queue.isMainThread());

    std::vector<int> order;
    // Starts true so the check passes only if the worker really stored false.
    std::atomic<bool> workerSawMain{true};
    bool allOnGui = true;
    std::thread worker([&] {
        workerSawMain = queue.isMainThread();
        // The delayed task is posted first and must still run last.
        queue.postAfter(std::chrono::milliseconds(50), [&] {
            allOnGui = allOnGui && QThread::currentThread() == qApp->thread();
            order.push_back(99);
        });
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                allOnGui = allOnGui && QThread::currentThread() == qApp->thread();
                order.push_back(i);
            });
    });
    // Every task is queued before the GUI loop runs, so their order comes from the queue alone.
    worker.join();
    EXPECT_FALSE(workerSawMain);
    // 101 is the hundred posts plus the delayed task.
    ASSERT_TRUE(qltest::runUntil([&] { return order.size() == 101; }));
    EXPECT_TRUE(allOnGui);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order.back(), 99);

    // Tasks still queued when the queue goes are dropped, not run on a dead queue.
    bool ran = false;
    {
        QtMainQueue shortLived;
        shortLived.makeMain();
        // The post is queued but the queue is destroyed before any event loop pass.
        shortLived.post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_NE(&ql::MainQueue::main(), static_cast<ql::MainQueue*>(&queue)) << "the destructor took itself out";
}

TEST(PhoneWindowTest, StatusBarFollowsNetworkTimeAndActivity) {
    const QString minuteBefore = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    QTime now;
    PhoneWindow window;
    EXPECT_EQ(window.size(), QSize(320, 568));
    PhoneStatusBar* bar = window.statusBar();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 320, Style::kStatusBarHeight));
    // The raw "3g" from the source is shown as "3G".
    bar->setNetworkSource([] { return std::string("3g"); });
    window.show();
    EXPECT_TRUE(qltest::runUntil([&] { return bar->networkText() == QStringLiteral("3G"); }));
    EXPECT_EQ(PhoneStatusBar::networkLabel("wifi"), QStringLiteral("WiFi"));
    EXPECT_EQ(PhoneStatusBar::networkLabel("NONET"), QStringLiteral("无网络"));
    // The system's time unless told otherwise (the minute may have turned since the bar was made).
    const QString minuteAfter = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    EXPECT_TRUE(bar->timeText() == minuteBefore || bar->timeText() == minuteAfter) << bar->timeText().toStdString();
    // Hours and minutes of its time source, at once and then as the source moves on.
    now = QTime(9, 5, 59);
    bar->setTimeSource([&now] { return now; });
    EXPECT_EQ(bar->timeText(), QStringLiteral("09:05"));
    now = QTime(21, 6, 0);
    // The source is not re-read on demand here; the bar is expected to refresh on its own within
    // runUntil's three seconds.
    EXPECT_TRUE(qltest::runUntil([&] { return bar->timeText() == QStringLiteral("21:06"); }));

    // Reset first so activity left on by other code can't keep the indicator shown.
    ql::NetworkActivity::reset();
    ql::NetworkActivity::on();
    EXPECT_TRUE(qltest::runUntil([&] { return bar->activityShown(); }));
    ql::NetworkActivity::off();
    EXPECT_TRUE(qltest::runUntil([&] { return !bar->activityShown(); }));

    auto* content = new QWidget;
    window.setContent(content);
    // Content goes below the status bar: 568 - 20 = 548 pixels tall.
    EXPECT_EQ(content->geometry(), QRect(0, 20, 320, 548));
    QPointer<QWidget> old = content;
    window.setContent(new QWidget);
    // The replaced content is freed through deleteLater.
    qltest::flushDeletes();
    EXPECT_FALSE(old);
}

TEST(CoverViewsTest, WaitingViewAndReloadButtonCoverTheirScreen) {
    QWidget screen;
    screen.resize(320, 504);
    screen.show();
    auto* waiting = new WaitingView(&screen);
    EXPECT_EQ(waiting->geometry(), screen.rect());
    EXPECT_EQ(waiting->spinner()->geometry(), QRect(140, 250, 32, 32));
    EXPECT_TRUE(waiting->spinner()->isAnimating());
    EXPECT_EQ(waiting->label()->text(), QStringLiteral("加载中..."));
    // An 80-pixel label at x=120 is centred in 320: (320 - 80) / 2 = 120.
    EXPECT_EQ(waiting->label()->geometry(), QRect(120, 290, 80, 20));

    auto* reload = new ReloadButton(&screen);
    QSignalSpy clicked(reload, &ReloadButton::clicked);
    // Resizing after both covers exist checks that they follow the screen, not just their first
    // size.
    screen.resize(320, 416);
    EXPECT_EQ(waiting->geometry(), screen.rect()) << "follows the screen's size";
    EXPECT_EQ(reload->geometry(), screen.rect());
    EXPECT_EQ(reload->text(), QStringLiteral("数据请求失败，点击重新加载"));
    // A point near the corner, inside the 416-pixel cover, still counts as a click on the reload
    // button.
    QTest::mouseClick(reload, Qt::LeftButton, {}, QPoint(5, 400));
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
