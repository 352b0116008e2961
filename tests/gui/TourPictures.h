#pragma once
// What a picture of the tour must show to count as a picture of its screen: the phone's size, the
// black status bar, content that is not one flat colour, and the screen's own marks (the navigation
// bar, the tab bar, an alert's box over the dimmed screen, the lesson's test pattern).

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <algorithm>
#include <string>

namespace qltest::tourpictures {

// The navigation bar's picture where no title or button covers it, and the same under the dimming
// of an alert or a sheet.
inline const QPoint kNavBarPoint(100, 24);
inline const QColor kNavBar(27, 84, 101);
inline const QColor kNavBarDimmed(16, 50, 61);

inline bool near(QColor c, QColor want, int tolerance = 12) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}
inline bool light(QColor c) { return std::min({c.red(), c.green(), c.blue()}) >= 190; }

inline bool isTab(const QString& name) {
    return name.startsWith("MainFrame-tab") || name.startsWith("ColumnNewsScreen") ||
           QStringList{"NewsHomeScreen", "ProvinceNewsScreen", "OpenCoursesScreen", "MallScreen", "MyCoursesScreen",
                       "ProfileScreen"}
                   .contains(name);
}
inline bool isDimmed(const QString& name) {
    return name.startsWith("Alert-") || name.endsWith("Alert") || name == "ShareSheet";
}

// Below the status bar and the navigation bar: many colours, none covering nearly all of it.
inline std::string flatness(const QImage& picture, int top) {
    QHash<QRgb, int> counts;
    int total = 0, most = 0;
    for (int y = top; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            most = std::max(most, ++counts[picture.pixel(x, y)]);
            ++total;
        }
    if (counts.size() < 100) return "only " + std::to_string(counts.size()) + " colours under the bars";
    if (most * 100 > total * 95) return "one colour covers " + std::to_string(most * 100 / total) + "% of it";
    return {};
}

// Empty when `picture`, saved as `name`, shows its screen; else what is wrong with it. `home` is
// the picture of the news home, which the offline run's picture shows dimmed.
inline std::string fault(const QString& name, const QImage& picture, const QImage& home) {
    if (picture.isNull()) return "unreadable";
    const bool player = name.startsWith("LessonPlayer");
    const QSize size = player ? QSize(568, 320) : QSize(320, 568);
    if (picture.size() != size) return "size " + std::to_string(picture.width()) + "x" + std::to_string(picture.height());
    if (picture.pixelColor(105, 2) != QColor(Qt::black)) return "no black status bar";
    if (auto flat = flatness(picture, player ? 20 : 64); !flat.empty()) return flat;

    if (name == "LessonPlayer-note") {
        // The note editor's white bar over the top of the dimmed frame.
        if (!near(picture.pixelColor(300, 64), Qt::white, 10)) return "no note editor over the frame";
        return {};
    }
    if (player) {
        // The lesson's test pattern across the picture: cyan, magenta, blue, yellow and green bars.
        const struct { int x; QColor colour; } bars[] = {
            {100, QColor(0, 255, 255)}, {170, QColor(255, 0, 255)}, {250, QColor(0, 0, 255)},
            {320, QColor(255, 255, 0)}, {390, QColor(0, 255, 0)}};
        for (const auto& bar : bars)
            if (!near(picture.pixelColor(bar.x, 150), bar.colour, 40)) return "no test pattern at x " + std::to_string(bar.x);
        return {};
    }
    if (name == "NewsHomeScreen-offline") {
        // The news home's rows under the dark mask of the run: where they are light, it is dark.
        if (home.size() != picture.size()) return "no news home picture to compare with";
        int lightInHome = 0, darkHere = 0;
        for (int y = 260; y < 500; y += 8)
            for (int x = 4; x < 316; x += 8)
                if (home.pixelColor(x, y).lightness() >= 220) {
                    ++lightInHome;
                    darkHere += picture.pixelColor(x, y).lightness() < 128;
                }
        if (lightInHome < 100 || darkHere * 10 < lightInHome * 9) return "the news home is not there dimmed";
        return {};
    }
    const QColor nav = picture.pixelColor(kNavBarPoint);
    if (isDimmed(name)) {
        if (!near(nav, kNavBarDimmed)) return "no dimmed navigation bar";
        // An alert's box in the middle, a sheet's buttons along the bottom.
        const QPoint box = name == "ShareSheet" ? QPoint(160, 522) : QPoint(160, 284);
        if (!light(picture.pixelColor(box))) return "no alert or sheet over the screen";
        return {};
    }
    if (!near(nav, kNavBar)) return "no navigation bar";
    if (isTab(name)) {
        const QColor tabs = picture.pixelColor(5, 545);
        if (tabs.lightness() > 70 || tabs.blue() <= tabs.red()) return "no tab bar";
    }
    return {};
}

}  // namespace qltest::tourpictures
