#pragma once
// The base fixture of the screen suites: the app started against qinglan-service, offscreen, with
// a driven movie player in place of Qt Multimedia. The window is shown (never on a display) so
// that screens built on first show are built.

#include "ClientTest.h"
#include "FakeMoviePlayer.h"
#include "GuiWait.h"
#include "app/App.h"
#include "kit/Animations.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/QtMainQueue.h"

#include <memory>

namespace qltest {

class AppTest : public ClientTest<qlgui::QtMainQueue> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        if (HasFatalFailure()) return;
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
        ClientTest::TearDown();
    }
    // The text of the notice that shows (waiting a second for one), which is then closed.
    QString takeNotice() {
        runUntil([&] { return qlgui::OverlayNotice::visible(window.get()) != nullptr; }, 1000);
        auto* n = qlgui::OverlayNotice::visible(window.get());
        QString text = n ? n->text() : QString();
        if (n) n->close();
        return text;
    }

    std::unique_ptr<qlgui::PhoneWindow> window;
    std::unique_ptr<qlgui::App> app;
};

}  // namespace qltest
