#pragma once
// A row of five stars filled to a rating from 0 to 5: the empty stars "StarsBackground.png" under
// the filled ones "StarsForeground.png", these cut off at rating / 5 of the width.

#include <QWidget>

namespace qlgui {

class StarRating : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaximum = 5;

    explicit StarRating(QWidget* parent = nullptr);

    double rating() const { return rating_; }
    // Kept within 0..5.
    void setRating(double rating);
    // How much of the width is filled, in the widget's coordinates.
    int filledWidth() const;

    QSize sizeHint() const override { return {80, 15}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double rating_ = 0;
};

}  // namespace qlgui
