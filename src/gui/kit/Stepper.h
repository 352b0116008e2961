#pragma once
// A number the user steps down and up with a "−" and a "+" at its ends, such as minutes a day:
// the value between them with its unit, kept within a range and moved by a step. A touch on an
// end that has reached its bound does nothing; valueChanged() follows every change, by touch or
// by call.

#include <QWidget>

namespace qlgui {

class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, int step, const QString& unit, QWidget* parent = nullptr);

    int value() const { return value_; }
    // Sets the value, brought within the range.
    void setValue(int value);
    void stepDown() { setValue(value_ - step_); }
    void stepUp() { setValue(value_ + step_); }
    // Where the two ends lie, in the stepper's coordinates.
    QRect downRect() const;
    QRect upRect() const;

    QSize sizeHint() const override { return {132, 30}; }

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int minimum_, maximum_, step_;
    QString unit_;
    int value_;
};

}  // namespace qlgui
