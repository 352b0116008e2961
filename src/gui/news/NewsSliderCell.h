#pragma once
// The headline slider at the top of the news home: one 320 × 150 picture per headline side by
// side, paged sideways by a drag, a caption bar with the headline's title and a page indicator.
// A tap opens the headline under it. A new one is made every time the row is shown.

#include "api/Records.h"

#include <QPoint>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

class QLabel;

namespace qlgui {

class NewsSliderCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 150;

    NewsSliderCell(std::vector<ql::NewsItem> headlines, QWidget* parent = nullptr);

    const std::vector<ql::NewsItem>& headlines() const { return headlines_; }
    // The horizontal offset of the pictures, 0 to (count − 1) × 320.
    int offset() const { return offset_; }
    void setOffset(int offset);
    // The headline the caption shows.
    int current() const { return current_; }
    QString captionText() const;
    QLabel* picture(int index) const;

    // The picture address of a headline: the site host's base address followed by its path.
    static QString pictureUrl(const ql::NewsItem& headline);

signals:
    void headlineTapped(int index);

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void snap(int page);

    std::vector<ql::NewsItem> headlines_;
    QWidget* strip_;
    std::vector<QLabel*> pictures_;
    class CaptionBar* caption_ = nullptr;
    int offset_ = 0;
    int current_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
    int pressOffset_ = 0;
    QVariantAnimation slide_;
};

}  // namespace qlgui
