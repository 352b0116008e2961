// The column subscription editor, offscreen: drags with the mouse, the fixed rows, the files
// written after each move and the delegate told.

#include "GuiGestures.h"
#include "GuiWait.h"
#include "TestSupport.h"
#include "kit/DragScrolling.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"
#include "news/ColumnFiles.h"
#include "news/ColumnEditorScreen.h"
#include "platform/SandboxPaths.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>

#include <gtest/gtest.h>

using namespace qlgui;
using Names = std::vector<std::string>;

namespace {

struct Home : ColumnEditorScreen::Delegate {
    void done(ColumnEditorScreen* editor, const Names& transTitle) override {
        from = editor;
        names.push_back(transTitle);
    }
    ColumnEditorScreen* from = nullptr;
    std::vector<Names> names;
};

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        ql::AppConfig config;
        config.dataDir = dir.path().string();
        ql::AppConfig::setCurrent(config);
        ql::paths::prepare();
        ql::ColumnFiles::ensure();
        ql::ColumnFiles::write(ql::ColumnFiles::kSubscribed, {"头条", "国考", "行测", "申论", "面试", "时政"});
        ql::ColumnFiles::write(ql::ColumnFiles::kOthers, {"天津", "上海", "北京"});
        root = new Screen;
        stack = std::make_unique<NavigationStack>(root);
        stack->resize(320, 568);
        stack->show();
        stack->push(new Screen, false);
        editor = new ColumnEditorScreen;
        editor->setDelegate(&home);
        stack->push(editor, false);
    }
    void TearDown() override {
        stack.reset();
        qltest::flushDeletes();
        ql::AppConfig::setCurrent({});
    }
    // A press at `from`, a drag through the list and a release at `to`, in viewport points.
    void drag(QPoint from, QPoint to) {
        QWidget* viewport = editor->listView()->viewport();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    static Names file(const char* name) { return ql::ColumnFiles::read(name); }

    qltest::TempDir dir;
    Home home;
    Screen* root = nullptr;
    ColumnEditorScreen* editor = nullptr;
    std::unique_ptr<NavigationStack> stack;
};

}  // namespace

TEST_F(Editor, ShowsBothSectionsWithHandlesOnlyWhereRowsMove) {
    EXPECT_EQ(editor->title(), "订阅栏目");
    EXPECT_EQ(editor->pageName(), "编辑订阅");
    auto* model = editor->listView()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), "已订阅");
    EXPECT_EQ(model->index(7, 0).data().toString(), "未订阅（点按右侧拖动以添加）");
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(editor->handleRect(0, row).isEmpty()) << row;
    EXPECT_FALSE(editor->handleRect(0, 5).isEmpty());
    EXPECT_FALSE(editor->handleRect(1, 0).isEmpty());

    // Where a fixed row's handle would be, a drag does nothing.
    const QRect guokao = editor->rowRect(0, 1);
    drag(QPoint(guokao.right() - 10, guokao.center().y()), editor->rowRect(1, 1).center());
    EXPECT_TRUE(home.names.empty());
    EXPECT_EQ(file(ql::ColumnFiles::kSubscribed).at(1), "国考");

    // Back returns to the root, past the screen between.
    editor->backButton()->click();
    EXPECT_EQ(stack->topScreen(), root);
}

TEST_F(Editor, DragsWriteTheFilesAndTellTheHome) {
    // 北京 dropped on top of the list lands just below 头条.
    drag(editor->handleRect(1, 2).center(), editor->rowRect(0, 0).center());
    const Names subscribed = {"头条", "北京", "国考", "行测", "申论", "面试", "时政"};
    ASSERT_EQ(home.names.size(), 1u);
    EXPECT_EQ(home.from, editor);
    EXPECT_EQ(home.names.back(), subscribed);
    EXPECT_EQ(file(ql::ColumnFiles::kSubscribed), subscribed);
    EXPECT_EQ(file(ql::ColumnFiles::kOthers), (Names{"天津", "上海"}));
    EXPECT_EQ(editor->listView()->model()->index(2, 0).data().toString(), "北京");

    // Within a section the two rows trade places; only that section's file changes.
    ql::ColumnFiles::write(ql::ColumnFiles::kSubscribed, {"stale"});
    drag(editor->handleRect(1, 1).center(), editor->rowRect(1, 0).center());
    EXPECT_EQ(file(ql::ColumnFiles::kOthers), (Names{"上海", "天津"}));
    EXPECT_EQ(file(ql::ColumnFiles::kSubscribed), Names{"stale"});
    EXPECT_EQ(home.names.size(), 2u);
    EXPECT_EQ(home.names.back(), subscribed);

    // The same path without the mouse; a drop on its own place changes nothing.
    EXPECT_TRUE(editor->moveRow(0, 6, 1, 0));
    EXPECT_EQ(file(ql::ColumnFiles::kOthers), (Names{"时政", "上海", "天津"}));
    EXPECT_FALSE(editor->moveRow(1, 0, 1, 0));
    EXPECT_EQ(home.names.size(), 3u);

    // A home that is gone is not told.
    {
        Home gone;
        editor->setDelegate(&gone);
    }
    EXPECT_TRUE(editor->moveRow(1, 0, 0, 3));
    EXPECT_EQ(file(ql::ColumnFiles::kSubscribed).at(3), "时政");
}

TEST_F(Editor, OffTheHandlesADragScrollsTheList) {
    // More columns than the screen holds.
    ql::ColumnFiles::write(ql::ColumnFiles::kOthers, {"北京", "天津", "上海", "重庆", "河北", "辽宁", "吉林", "黑龙江",
                                                      "江苏", "浙江", "安徽", "福建", "江西", "山东", "山西"});
    stack->pop(false);
    editor = new ColumnEditorScreen;
    editor->setDelegate(&home);
    stack->push(editor, false);
    QListView* list = editor->listView();
    const QRect row = editor->rowRect(1, 3);
    qltest::drag(list->viewport(), QPoint(60, row.center().y()), QPoint(60, row.center().y() - 200));
    ASSERT_TRUE(qltest::runUntil([&] { return DragScrolling::scrollerOf(list)->state() == QScroller::Inactive; }));
    EXPECT_GT(list->verticalScrollBar()->value(), 100);
    EXPECT_TRUE(home.names.empty()) << "no row moved";
    // From a handle a drag still moves the row, and the list stays where it is.
    const int scrolled = list->verticalScrollBar()->value();
    qltest::drag(list->viewport(), editor->handleRect(1, 5).center(), editor->rowRect(1, 4).center(), 4);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(file(ql::ColumnFiles::kOthers).at(4), "辽宁");
}

TEST_F(Editor, ADraggedRowLiftsFollowsTheFingerAndShowsWhereItGoes) {
    QListView* list = editor->listView();
    QWidget* viewport = list->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    auto orangePixels = [&] {
        const QImage shot = viewport->grab().toImage();
        int orange = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); x += 4) orange += shot.pixelColor(x, y) == Style::orange();
        return orange;
    };
    const QPoint from = editor->handleRect(1, 2).center();  // 北京
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Four moments of the drag up the list: the row is lifted under the finger, the place it would
    // drop at is marked, and nothing is moved yet.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at(from.x(), from.y() - step * 45);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        auto* lifted = viewport->findChild<QWidget*>(QStringLiteral("liftedRow"));
        ASSERT_TRUE(lifted && lifted->isVisible()) << step;
        EXPECT_TRUE(lifted->geometry().contains(at)) << step;
        EXPECT_EQ(lifted->geometry().top(), editor->rowRect(1, 2).top() - step * 45) << "held where it was taken";
        EXPECT_GT(orangePixels(), 100) << step;
        EXPECT_EQ(file(ql::ColumnFiles::kOthers), (Names{"天津", "上海", "北京"}));
    }
    send(QEvent::MouseButtonRelease, QPoint(from.x(), from.y() - 180), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(viewport->findChild<QWidget*>(QStringLiteral("liftedRow")), nullptr);
    EXPECT_EQ(orangePixels(), 0);
    EXPECT_EQ(home.names.size(), 1u);
}
