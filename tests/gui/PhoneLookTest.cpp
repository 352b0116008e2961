// The phone's look where the screens take the widgets' own, offscreen: thin scroll bars in web
// pages, no focus rectangle on a tapped link, typed text that does not look like a placeholder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "GuiWait.h"
#include "account/AboutScreen.h"
#include "kit/TextArea.h"
#include "kit/UrlOpener.h"
#include "kit/WebPageView.h"

using namespace qlgui;

TEST(PhoneLookTest, WebPagesScrollWithAThinBarOverTheContent) {
    WebPageView page;
    page.resize(320, 480);
    page.show();
    bool loaded = false;
    QObject::connect(&page, &WebPageView::loadFinished, [&](bool ok) { loaded = ok; });
    page.load(QStringLiteral("data:text/html,<html><body><div style='height:3000px'>tall</div></body></html>"));
    ASSERT_TRUE(qltest::runUntil([&] { return loaded; }, 20000));
    // What the page loses to its vertical scroll bar: a desktop gutter takes 15 pixels.
    int gutter = -1;
    page.runScript(QStringLiteral("window.innerWidth - document.documentElement.clientWidth"),
                   [&](const QVariant& v) { gutter = v.toInt(); });
    ASSERT_TRUE(qltest::runUntil([&] { return gutter >= 0; }, 10000));
    EXPECT_LE(gutter, 3);
}

TEST(PhoneLookTest, ATappedLinkShowsNoFocusRectangle) {
    UrlOpener::setHandler([](const QString&) {});
    AboutScreen about;
    about.resize(320, 504);
    about.show();
    QApplication::setActiveWindow(&about);
    QPushButton* link = about.webButton();
    const QImage before = link->grab().toImage();
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(link->hasFocus()) << "a click gives a button the focus, which the look must not show";
    EXPECT_EQ(link->grab().toImage(), before);
    UrlOpener::setHandler({});
}

TEST(PhoneLookTest, TypedTextIsDarkAndOnlyThePlaceholderIsLight) {
    TextArea area;
    area.resize(290, 134);
    area.setPlaceholderText(QStringLiteral("请输入"));
    area.show();
    // The darkest pixel of the area's text, as drawn.
    auto darkest = [&] {
        const QImage shot = area.viewport()->grab().toImage();
        int least = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) least = std::min(least, qGray(shot.pixel(x, y)));
        return least;
    };
    EXPECT_GT(darkest(), 140) << "the placeholder is light";
    area.setPlainText(QStringLiteral("希望增加申论批改的视频讲解"));
    EXPECT_LT(darkest(), 110) << "what was typed is dark";
}
