#pragma once
// A row of segments of which one is selected, each with an optional small icon before its text.
// A touch selects the segment under it; selectedChanged() follows every change of selection,
// by touch or by call.

#include <QList>
#include <QString>
#include <QWidget>

namespace qlgui {

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        QString icon;  // a picture of the set, or empty
    };

    explicit SegmentedControl(QList<Segment> segments, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(segments_.size()); }
    QString textAt(int index) const { return segments_.value(index).text; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // Where segment `index` lies, in the control's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override { return {320, 37}; }

signals:
    void selectedChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<Segment> segments_;
    int selected_ = 0;
};

}  // namespace qlgui
