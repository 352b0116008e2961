#pragma once
// A row of segments of which one is selected, each with an optional small icon before its text.
// A touch selects the segment under it; selectedChanged() follows every change of selection,
// by touch or by call, and touched() every touch on a segment. Segments that name pictures are
// drawn from them (one for the selected look, one for the other) instead of the plain look.

#include <QColor>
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
        QString picture{}, selectedPicture{};  // the segment's background, or empty
    };

    explicit SegmentedControl(QList<Segment> segments, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(segments_.size()); }
    QString textAt(int index) const { return segments_.value(index).text; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // The titles' colours, selected and not (by default white on the plain look's red, and dark grey).
    void setTitleColours(const QColor& selected, const QColor& other);
    // Where segment `index` lies, in the control's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override { return {320, 37}; }

signals:
    void selectedChanged(int index);
    // A touch on a segment, the selected one included; after the selection changed.
    void touched(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<Segment> segments_;
    int selected_ = 0;
    QColor selectedTitle_{Qt::white}, otherTitle_;
};

}  // namespace qlgui
