#pragma once
// The top of 我的课程: the "备考计划" entry, and once there is a plan, the countdown
// ("距<exam>还有 N 天 · 今日 k 课 · 约 m 分钟"), today's lessons (a tick on those studied to their
// end) and the plan's outlook. It shows what the plan's owner says and follows it; a touch on the
// top line opens the plan, on a lesson plays it.

#include "study/StudyPlan.h"

#include <QWidget>

namespace qlgui {

class StudyPlanHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLineHeight = 44;
    static constexpr int kLessonHeight = 30;
    static constexpr int kMaxLessonsShown = 4;

    explicit StudyPlanHeader(QWidget* parent = nullptr);

    // Reads the plan again from its owner; the height may change.
    void refresh();
    int heightForWidth(int) const override { return height_; }
    bool hasHeightForWidth() const override { return true; }

    QString countdownText() const { return countdown_; }
    QString outlookText() const { return outlook_; }
    const std::vector<ql::PlanDay::Entry>& todaysLessons() const { return today_; }

signals:
    void planTapped();
    void lessonTapped(const ql::CourseLesson& lesson);
    void heightChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int shownLessons() const { return std::min<int>(static_cast<int>(today_.size()), kMaxLessonsShown); }

    bool hasPlan_ = false;
    QString countdown_, outlook_;
    std::vector<ql::PlanDay::Entry> today_;
    int height_ = kLineHeight;
    ql::ObserverToken listener_;
};

}  // namespace qlgui
