/*
 * Keeps one date, held no earlier than an optional earliest day, and repaints and signals on each
 * change. Every change goes through setDate(): touches are hit-tested on press with stepRect(),
 * and step() adds or takes away a day or a month before handing the result to setDate() for
 * clamping. The two back buttons are drawn grey once the date sits on the earliest day.
 */
#include "kit/DatePicker.h"

#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>

namespace qlgui {

namespace {

constexpr int kButton = 20;  // each step button is this wide

}  // namespace

DatePicker::DatePicker(const QDate& date, QWidget* parent) : QWidget(parent), date_(date) {
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

QString DatePicker::dateText(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// Example: with the earliest day March 10, a date of February 25 becomes March 10. An invalid
// date, or the date already held, changes nothing and emits nothing.
void DatePicker::setDate(const QDate& date) {
    QDate next = date;
    if (earliest_.isValid() && next < earliest_) next = earliest_;
    if (!next.isValid() || next == date_) return;
    date_ = next;
    update();
    emit dateChanged(date_);
}

void DatePicker::setMinimumDate(const QDate& earliest) {
    earliest_ = earliest;
    // The call signals when the current date is moved on. update() runs regardless, so the back
    // buttons regrey.
    if (date_ < earliest_) setDate(earliest_);
    update();
}

// At the 176-point default width, the buttons span 0–19, 20–39, 136–155 and 156–175.
QRect DatePicker::stepRect(Step step) const {
    switch (step) {
    case Step::MonthBack: return {0, 0, kButton, height()};
    case Step::DayBack: return {kButton, 0, kButton, height()};
    case Step::DayOn: return {width() - 2 * kButton, 0, kButton, height()};
    case Step::MonthOn: return {width() - kButton, 0, kButton, height()};
    }
    return {};
}

void DatePicker::step(Step step) {
    switch (step) {
    // Qt's addMonths() keeps the day where it can and otherwise takes the month's last day, so
    // January 31 plus one month gives February's last day.
    case Step::MonthBack: return setDate(date_.addMonths(-1));
    case Step::DayBack: return setDate(date_.addDays(-1));
    case Step::DayOn: return setDate(date_.addDays(1));
    case Step::MonthOn: return setDate(date_.addMonths(1));
    }
}

// Steps fire on press. Touches between the buttons are ignored.
void DatePicker::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (Step s : {Step::MonthBack, Step::DayBack, Step::DayOn, Step::MonthOn})
        if (stepRect(s).contains(at)) return step(s);
}

void DatePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool canGoBack = !earliest_.isValid() || date_ > earliest_;
    p.setFont(Style::font(17, true));
    const struct {
        Step step;
        const char* mark;
        bool enabled;
    } buttons[] = {{Step::MonthBack, "«", canGoBack}, {Step::DayBack, "‹", canGoBack}, {Step::DayOn, "›", true},
                   {Step::MonthOn, "»", true}};
    for (const auto& b : buttons) {
        p.setPen(b.enabled ? Style::barTint() : Style::lightGrey());
        p.drawText(stepRect(b.step), Qt::AlignCenter, QString::fromUtf8(b.mark));
    }
    p.setPen(Qt::black);
    p.setFont(Style::font(12));
    // The date is centred in the gap between the inner buttons, 40 to 136 at the default width.
    const int left = stepRect(Step::DayBack).right() + 1;
    p.drawText(QRect(left, 0, stepRect(Step::DayOn).left() - left, height()), Qt::AlignCenter, dateText(date_));
}

}  // namespace qlgui
