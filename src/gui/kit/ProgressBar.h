#pragma once
// A thin progress bar as on a phone: a rounded track with the share done filled from the left.
// The bar is drawn in the middle of its frame, as high as kTrackHeight whatever the frame's
// height. List rows that paint themselves use paint() with the same look.

#include <QWidget>

namespace qlgui {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kTrackHeight = 4;

    explicit ProgressBar(QWidget* parent = nullptr);

    // 0 to 1; values outside are held at the nearer end.
    void setProgress(float progress);
    float progress() const { return progress_; }

    // Draws a bar of `progress` in `frame`.
    static void paint(QPainter& painter, const QRectF& frame, float progress);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float progress_ = 0;
};

}  // namespace qlgui
