#pragma once
// The app started against qinglan-service, offscreen, with a driven movie player in place of
// Qt Multimedia: the fixture of the open-course and lesson-player tests. The window is shown
// (never on a display) so that screens built on first show are built.

#include "FakeMoviePlayer.h"
#include "GuiWait.h"
#include "TestSupport.h"
#include "app/App.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "kit/Animations.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/QtMainQueue.h"
#include "orders/Checkout.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>

#include <memory>

namespace qltest {

class CoursesAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ok());
        connectClient(service, queue);
        useNetwork("wifi");
        qlgui::Animations::setEnabled(false);
        FakeMoviePlayer::install();
        window = std::make_unique<qlgui::PhoneWindow>();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        app = std::make_unique<qlgui::App>(window.get());
        app->launch();
    }
    void TearDown() override {
        app.reset();
        window.reset();
        flushDeletes();
        FakeMoviePlayer::uninstall();
        ql::LessonPlayRecords::shared().removeAll();
        // Every test's service numbers its orders afresh: no payment state carries over.
        ql::Checkout::shared().reset();
        ql::LocalDatabase::closeSharedDatabase();
        disconnectClient();
    }
    // The demo account of the service, logged in.
    static void logInDemoAccount() {
        auto& prefs = ql::Preferences::standard();
        prefs.setObject("userid", "kaoshi2026");
        prefs.setObject("True_userid", "20261");
        prefs.setObject("username", "qinglan123");
    }
    // The text of the notice that shows (waiting a second for one), which is then closed.
    QString takeNotice() {
        runUntil([&] { return qlgui::OverlayNotice::visible(window.get()) != nullptr; }, 1000);
        auto* n = qlgui::OverlayNotice::visible(window.get());
        QString text = n ? n->text() : QString();
        if (n) n->close();
        return text;
    }
    // Forces the network type the client sees.
    void useNetwork(const char* type) {
        ql::AppConfig config = ql::AppConfig::current();
        config.network = type;
        ql::AppConfig::setCurrent(config);
    }

    ServiceProcess service;
    qlgui::QtMainQueue queue;
    std::unique_ptr<qlgui::PhoneWindow> window;
    std::unique_ptr<qlgui::App> app;
};

}  // namespace qltest
