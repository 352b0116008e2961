/*
 * Gives the widgets a phone's look by passing everything through Qt's Fusion style except four
 * hooks. Focus rectangles are never drawn, and a scroll bar is painted as a rounded translucent
 * handle only. The metrics and hints make the bar kScrollBarWidth wide and lay it over the content
 * rather than beside it.
 */
#include "kit/PhoneStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace qlgui {

// QProxyStyle takes ownership of the Fusion style created here, and every element not overridden
// below is drawn by it.
PhoneStyle::PhoneStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PhoneStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (element == PE_FrameFocusRect) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PhoneStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Anything but a scroll bar, or a scroll-bar option that carries no slider data, is left to
    // Fusion unchanged.
    if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Only the handle, as a rounded dark bar; the track shows the content under it.
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // When the handle rectangle is invalid or the range has nothing to scroll (minimum equal to
    // maximum), nothing is painted, not even a track.
    if (!handle.isValid() || bar->minimum == bar->maximum) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 90));
    // With a 3-point bar the radius is 1.5, so both ends are fully round; the half-point inset
    // keeps the antialiased edge inside the handle rectangle.
    const qreal radius = kScrollBarWidth / 2.0;
    painter->drawRoundedRect(QRectF(handle).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

int PhoneStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return kScrollBarWidth;
    // However long the content, the handle is never shorter than 24 points.
    case PM_ScrollBarSliderMin: return 24;
    // An overlap equal to the whole width lets the bar sit on top of the content instead of taking
    // room beside it.
    case PM_ScrollView_ScrollBarOverlap: return kScrollBarWidth;
    case PM_ScrollView_ScrollBarSpacing: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int PhoneStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_ScrollBar_Transient: return 1;  // over the content, not beside it
    case SH_ScrollView_FrameOnlyAroundContents: return 0;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

}  // namespace qlgui
