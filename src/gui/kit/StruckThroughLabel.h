#pragma once
// A price no longer asked, struck through: the text in grey, sized to its measured extent, with a
// 1-point grey line across it at half its height, from its left edge to the end of its last
// visible character (trailing spaces stay clear).

#include <QLabel>

namespace qlgui {

class StruckThroughLabel : public QLabel {
    Q_OBJECT
public:
    explicit StruckThroughLabel(QWidget* parent = nullptr);

    // Sets the text and sizes the label to it; an empty text draws nothing.
    void setPrice(const QString& text);
    // Where the line runs, in the label's coordinates (empty without text).
    QLineF strikeLine() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace qlgui
