#pragma once
// A price no longer asked, struck through: the text in grey, sized to its measured extent, with a
// 1-point line across it at half its height from its left edge to `lineShortfall` points short of
// the measured text width (the default leaves the trailing space and the last figures of a price
// like "原价：￥1980 " clear, as the school's pages do).

#include <QLabel>

namespace qlgui {

class StruckThroughLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kDefaultShortfall = 23;

    explicit StruckThroughLabel(QWidget* parent = nullptr);

    // Sets the text and sizes the label to it; an empty text draws nothing.
    void setPrice(const QString& text);
    int lineShortfall() const { return shortfall_; }
    void setLineShortfall(int points);
    // Where the line runs, in the label's coordinates (empty without text).
    QLineF strikeLine() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int shortfall_ = kDefaultShortfall;
};

}  // namespace qlgui
