#pragma once
// The top of the course details, 170 points high: the course picture in a white frame, number,
// title, lessons, the star rating, the prices (the list price struck through when the course is
// cheaper now), the validity, and the buttons to put the course in the cart, buy it now or call
// the hotline.

#include "api/Records.h"

#include <QWidget>

class QLabel;

namespace qlgui {

class PictureButton;
class StarRating;
class StruckThroughLabel;

class CourseDetailsHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 170;

    explicit CourseDetailsHeader(const ql::CourseDetails& course, QWidget* parent = nullptr);

    // The price lines of a course: the struck-through list price (empty when the course costs
    // what it did) and the price now.
    struct Prices {
        QString struck, current;
    };
    static Prices pricesOf(const ql::CourseDetails& course);

    QLabel* numberLabel() const { return number_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* lessonsLabel() const { return lessons_; }
    StarRating* stars() const { return stars_; }
    StruckThroughLabel* struckPrice() const { return struck_; }
    QLabel* priceLabel() const { return price_; }
    QLabel* validityLabel() const { return validity_; }
    PictureButton* cartButton() const { return cart_; }
    PictureButton* buyButton() const { return buy_; }
    PictureButton* callButton() const { return call_; }
    const QPixmap& picture() const { return picture_; }

signals:
    void addToCart();
    void buyNow();
    void callHotline();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF pictureFrame() const { return {10, 12, 140, 105}; }

    QPixmap picture_;
    QLabel* number_;
    QLabel* title_;
    QLabel* lessons_;
    StarRating* stars_;
    StruckThroughLabel* struck_;
    QLabel* price_;
    QLabel* validity_;
    PictureButton* cart_;
    PictureButton* buy_;
    PictureButton* call_;
};

}  // namespace qlgui
