// The other end of the cold-start yardstick: one plain widget that draws only the texts of the
// client's first screen (status bar, title, column strip, a screen of news rows), in the client's
// fonts and sizes, and exits after that first frame. No pictures, no other widgets, no data: what
// the first frame costs for its text alone.

#include "kit/FirstPaint.h"
#include "kit/Style.h"

#include <QPainter>
#include <QWidget>

namespace {

using qlgui::Style;

class TextScreen : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setFont(Style::font(12));
        p.drawText(QRect(4, 0, 60, 20), Qt::AlignVCenter, "WiFi");
        p.setFont(Style::font(12, true));
        p.drawText(QRect(0, 0, 320, 20), Qt::AlignCenter, "17:32");
        p.setFont(Style::font(17, true));
        p.drawText(QRect(0, 20, 320, 44), Qt::AlignCenter, "资讯");
        p.setFont(Style::font(15));
        p.drawText(QRect(12, 64, 300, 45), Qt::AlignVCenter, "头条    国考    行测    申论    面试");
        p.setFont(Style::font(14));
        p.drawText(QRect(10, 232, 300, 27), Qt::AlignVCenter, "2026年国考报名人数统计：首日过审超5万人");
        const char* titles[] = {"国家公务员考试报名人数突破两百万创历史新高", "二〇二七年国考职位表正式发布附下载",
                                "行测常识判断高频考点汇总及解析", "申论大作文写作技巧与范文精选"};
        for (int i = 0; i < 4; ++i) {
            const int top = 260 + i * 70;
            p.setFont(Style::font(16, true));
            p.drawText(QRect(10, top + 8, 280, 25), Qt::AlignLeft, QString::fromUtf8(titles[i]));
            p.setFont(Style::font(14));
            p.drawText(QRect(10, top + 42, 150, 20), Qt::AlignLeft, QString::fromUtf8("3小时前"));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    TextScreen screen;
    screen.resize(320, 568);
    qlgui::FirstPaint first(clock);
    screen.installEventFilter(&first);
    screen.show();
    return app.exec();
}
