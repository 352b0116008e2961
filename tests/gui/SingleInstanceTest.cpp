// One client per data folder, over real local sockets.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "GuiWait.h"
#include "TestSupport.h"
#include "app/SingleInstance.h"

using namespace qlgui;

namespace {

TEST(SingleInstance, SecondClientOnAFolderAsksTheFirstToShowItself) {
    qltest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    SingleInstance first(folder);
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The same folder, spelt another way.
    SingleInstance second(folder + "/./");
    EXPECT_EQ(second.socketName(), first.socketName());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(qltest::runUntil([&] { return asked.count() == 1; }));

    // Another folder has a client of its own.
    qltest::TempDir otherDir;
    SingleInstance other(QString::fromStdString(otherDir.path().string()));
    EXPECT_TRUE(other.claim());
}

}  // namespace
