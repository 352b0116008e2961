#pragma once
// The palette, fonts and screen sizes of the client, declared once and read by name.
// Sizes are in points; a point is one Qt logical pixel, so the phone screen is 320 × 568.

#include <QColor>
#include <QFont>

namespace qlgui {

class Style {
public:
    // Screen geometry of the portrait phone.
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 568;
    static constexpr int kStatusBarHeight = 20;
    static constexpr int kNavBarHeight = 44;
    static constexpr int kTabBarHeight = 49;

    // Secondary texts, the waiting spinner, dates and prices struck through.
    static QColor grey() { return QColor(161, 157, 150); }
    // Highlights: prices, badges, the custom view of error notices.
    static QColor orange() { return QColor(255, 128, 0); }
    // Tint of the navigation bar's buttons.
    static QColor barTint() { return QColor::fromRgbF(0.8f, 0.0f, 0.0f, 1.0f); }
    // Amounts to pay: the cart's total, the order's payable sum.
    static QColor amountRed() { return QColor(240, 0, 0); }
    // Body texts on light backgrounds.
    static QColor darkGrey() { return QColor(85, 85, 85); }
    // Separators and disabled backgrounds.
    static QColor lightGrey() { return QColor(224, 224, 224); }
    // The navigation bar when its picture is missing.
    static QColor navBarFallback() { return QColor(178, 24, 24); }
    // The tab bar when its picture is missing.
    static QColor tabBarFallback() { return QColor(34, 34, 34); }
    // Buttons of alerts and action sheets.
    static QColor alertButtonText() { return QColor(0, 122, 255); }
    // The destructive button of an action sheet.
    static QColor destructive() { return QColor(255, 59, 48); }
    // The dimming under alerts and action sheets.
    static QColor dimming() { return QColor(0, 0, 0, 102); }
    // Background of overlay notices.
    static QColor noticeBackground() { return QColor(0, 0, 0, 204); }
    // An on/off switch that is on.
    static QColor switchOn() { return QColor(76, 217, 100); }
    // Progress bars: the part done over the whole track.
    static QColor progressFill() { return QColor(0, 122, 255); }
    static QColor progressTrack() { return QColor(200, 200, 200); }
    // Texts that say a list is empty, over the grey background (with a white shadow under them).
    static QColor emptyListText() { return QColor(170, 170, 170); }
    // Lines round cards and grouped rows.
    static QColor cardBorder() { return QColor(205, 205, 205); }
    // The darkening of a row or picture while a finger is on it.
    static QColor pressedShade() { return QColor(0, 0, 0, 40); }
    // The whole screen dimmed under the news menu.
    static QColor screenMask() { return QColor(0, 0, 0, 178); }
    // A payment that went through.
    static QColor success() { return QColor(0x2e, 0x9d, 0x3a); }
    // The last-studied line over a lesson list.
    static QColor lastStudied() { return QColor(254, 104, 10); }
    // The mall's catalogue panels, from the categories to the subjects, each a shade darker.
    static QColor categoriesPanel() { return QColor(246, 246, 246); }
    static QColor regionsPanel() { return QColor(230, 230, 230); }
    static QColor subjectsPanel() { return QColor(210, 210, 210); }
    // Text buttons (the about screen's hotline and site), and while pressed.
    static QColor textButton() { return QColor(128, 128, 128); }
    static QColor textButtonPressed() { return QColor(60, 60, 60); }
    // The catalogue row chosen last.
    static QColor chosenRowShade() { return QColor(0, 0, 0, 28); }
    // The light blue-white of the mall's course lists over the screen's picture.
    static QColor courseListTint() { return QColor(251, 252, 255, 230); }
    // The shadow under the profile's cover picture, fading out downwards.
    static QColor coverShadow() { return QColor(128, 128, 128, 204); }
    // The faint line under the news column strip.
    static QColor stripShadow() { return QColor(211, 211, 211, 51); }
    // The slider's page dots: the page on show, and the others.
    static QColor currentPageDot() { return Qt::white; }
    static QColor pageDot() { return QColor(255, 255, 255, 110); }

    // The system font at a size in points, able to draw Chinese text.
    static QFont font(int pointSize, bool bold = false);

    // Loads the system's font configuration, the slowest step in finding the first font (a few
    // milliseconds of parsing). Safe on any thread: called on a spare one at start, it is ready
    // by the time the first text is measured.
    static void loadFontConfiguration();
};

}  // namespace qlgui
