#pragma once
// A day the user moves through without a keyboard: the date in the middle,
// "‹" and "›" beside it for a day back or on, "«" and "»" at the ends for a month. The date never
// goes before the earliest day allowed; dateChanged() follows every change, by touch or by call.

#include <QDate>
#include <QWidget>

namespace qlgui {

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(const QDate& date, QWidget* parent = nullptr);

    QDate date() const { return date_; }
    // Sets the date, brought on to the earliest day when before it.
    void setDate(const QDate& date);
    void setMinimumDate(const QDate& earliest);
    // "2027年4月18日"
    static QString dateText(const QDate& date);

    // The four buttons, in the picker's coordinates: a month back, a day back, a day on, a month on.
    enum class Step { MonthBack, DayBack, DayOn, MonthOn };
    QRect stepRect(Step step) const;
    void step(Step step);

    QSize sizeHint() const override { return {176, 30}; }

signals:
    void dateChanged(const QDate& date);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDate date_;
    QDate earliest_;
};

}  // namespace qlgui
