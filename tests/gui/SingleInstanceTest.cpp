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

    // A client started with an address hands it over.
    QSignalSpy opened(&first, &SingleInstance::urlOpened);
    SingleInstance third(folder);
    EXPECT_FALSE(third.claim("QLWXSchemes://safepay/?resultStatus=6001"));
    EXPECT_TRUE(qltest::runUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), "QLWXSchemes://safepay/?resultStatus=6001");
    EXPECT_EQ(asked.count(), 2);

    // Another folder has a client of its own.
    qltest::TempDir otherDir;
    SingleInstance other(QString::fromStdString(otherDir.path().string()));
    EXPECT_TRUE(other.claim());
}

}  // namespace
