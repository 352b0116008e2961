/*
 * Shows a study-plan summary above a course list and turns taps into plan or lesson signals.
 * refresh() alone reads the shared StudyPlan: it rebuilds the countdown, today's entries and the
 * outlook text, recomputes the height, emits heightChanged only when the height differs, and then
 * repaints. The plan listener calls refresh on every change. paintEvent and mousePressEvent share
 * the same kLineHeight and kLessonHeight layout and shownLessons(), so what is drawn and what can
 * be tapped stay lined up.
 */
#include "courses/StudyPlanHeader.h"

#include "kit/RowPainting.h"
#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>

namespace qlgui {

StudyPlanHeader::StudyPlanHeader(QWidget* parent) : QWidget(parent) {
    setObjectName("StudyPlanHeader");
    setCursor(Qt::PointingHandCursor);
    // Every change the plan reports runs refresh.
    listener_ = ql::StudyPlan::shared().listen([this] { refresh(); });
    // The plan is read when the screen that holds the header is about to appear, not here: the
    // header is made with the main frame, and reading the plan would hold the first frame until
    // the database is open.
}

void StudyPlanHeader::refresh() {
    auto& plan = ql::StudyPlan::shared();
    const auto settings = plan.settings();
    hasPlan_ = settings.has_value();
    // The texts are cleared first, so a removed plan leaves nothing stale behind.
    today_.clear();
    countdown_.clear();
    outlook_.clear();
    if (hasPlan_) {
        const ql::PlanDays::Day today = ql::PlanDays::today();
        const ql::PlanLayout laid = plan.layout(today);
        // Whole days from today to the exam: an exam 30 days away gives 30, and the exam day
        // itself (0) already counts as past.
        const auto days = (settings->examDate - today).count();
        const QString exam = QString::fromStdString(settings->exam);
        int minutes = 0;
        // When the layout has no entry for today, the header shows 0 lessons and 0 minutes.
        if (const ql::PlanDay* day = laid.dayOf(today)) {
            today_ = day->lessons;
            minutes = day->minutes;
        }
        countdown_ = days > 0 ? QStringLiteral("距%1还有 %2 天 · 今日 %3 课 · 约 %4 分钟")
                                    .arg(exam)
                                    .arg(days)
                                    .arg(today_.size())
                                    .arg(minutes)
                              : QStringLiteral("%1已经考过了").arg(exam);
        outlook_ = QString::fromStdString(laid.statusText());
    }
    // For example, 6 lessons today show as 4, giving 44 + 4 × 30 + 26 = 190; without a plan the
    // height is just 44. The extra 26 holds the outlook line.
    const int height = hasPlan_ ? kLineHeight + shownLessons() * kLessonHeight + 26 : kLineHeight;
    // The signal fires only on a real change, so the layout around the header is redone once.
    if (height != height_) {
        height_ = height;
        emit heightChanged();
    }
    update();
}

void StudyPlanHeader::mousePressEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (y < kLineHeight) return emit planTapped();
    // Lesson lines start under the top line; y = 100 gives (100 - 44) / 30 = 1, the second lesson.
    const int index = (y - kLineHeight) / kLessonHeight;
    // Taps without a plan, or below the shown lessons (the outlook strip), open the plan instead.
    if (!hasPlan_ || index >= shownLessons()) return emit planTapped();
    // A lesson id the plan no longer knows makes the tap do nothing.
    if (auto lesson = ql::StudyPlan::shared().lesson(today_[index].lesson.lessonId)) emit lessonTapped(*lesson);
}

void StudyPlanHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(255, 255, 255, 235));
    // The right edge stops 28 short of the width to leave room for the chevron.
    const int left = 12, right = width() - 28;
    QRect top(left, 0, right - left, kLineHeight);
    if (!hasPlan_) {
        p.setPen(Qt::black);
        p.setFont(Style::font(15, true));
        p.drawText(top, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("备考计划"));
        p.setPen(Style::grey());
        p.setFont(Style::font(13));
        p.drawText(top, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("按考试日期排出每天的课"));
    } else {
        p.setPen(Style::lastStudied());
        p.setFont(Style::font(14, true));
        // The countdown is cut to one line with an ellipsis.
        p.drawText(top, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(countdown_, Qt::ElideRight, top.width()));
        p.setFont(Style::font(14));
        for (int i = 0; i < shownLessons(); ++i) {
            const auto& entry = today_[i];
            const QRect line(left, kLineHeight + i * kLessonHeight, right - left, kLessonHeight);
            p.setPen(entry.done ? Style::success() : Style::grey());
            p.drawText(QRect(line.left(), line.top(), 20, line.height()), Qt::AlignVCenter,
                       entry.done ? QStringLiteral("✓") : QStringLiteral("○"));
            p.setPen(entry.done ? Style::grey() : Qt::black);
            // The title leaves 22 on the left for the mark and 60 on the right for the minutes.
            const QRect text = line.adjusted(22, 0, -60, 0);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(QString::fromStdString(entry.lesson.title), Qt::ElideRight, text.width()));
            p.setPen(Style::grey());
            p.drawText(line, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("%1分钟").arg(entry.lesson.minutes));
        }
        p.setFont(Style::font(12));
        p.setPen(Style::darkGrey());
        const int outlookTop = kLineHeight + shownLessons() * kLessonHeight;
        // Lessons beyond the four shown are counted in front of the outlook, so 6 lessons give "还有
        // 2 课 · ".
        QString more = static_cast<int>(today_.size()) > kMaxLessonsShown
                           ? QStringLiteral("还有 %1 课 · ").arg(today_.size() - kMaxLessonsShown)
                           : QString();
        p.drawText(QRect(left, outlookTop, right - left, 22), Qt::AlignVCenter | Qt::AlignLeft, more + outlook_);
    }
    // The chevron sits on the top line with or without a plan, since that line is always tappable.
    RowPainting::drawChevron(&p, QRect(0, 0, width(), kLineHeight));
    RowPainting::drawDottedLine(&p, 0, height(), width());
}

}  // namespace qlgui
