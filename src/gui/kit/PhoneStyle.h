#pragma once
// The look the widgets take where the screens do not draw their own: a phone's, not a desktop's.
// Nothing shows a focus rectangle (a finger leaves no keyboard focus to show), and a scroll bar,
// where one shows at all, is a thin dark bar over the content with no track and no arrows.

#include <QProxyStyle>

namespace qlgui {

class PhoneStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The width of a scroll bar in points.
    static constexpr int kScrollBarWidth = 3;

    PhoneStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace qlgui
