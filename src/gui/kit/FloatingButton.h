#pragma once
// A button that floats over a screen's content in a corner: a rounded, half-transparent black
// square with a picture in it, such as the one that opens the download manager from a list.

#include <QAbstractButton>

namespace qlgui {

class FloatingButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 55;

    // 55 × 55 at `at` in `parent`, shown and above its siblings.
    FloatingButton(const QString& picture, QPoint at, QWidget* parent);

    QString picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString picture_;
};

}  // namespace qlgui
