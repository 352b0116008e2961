#pragma once
// The phone's on/off switch: a rounded track with a round knob, green while on. A touch flips it
// and toggled() follows; setChecked() sets it without a touch.

#include <QAbstractButton>

namespace qlgui {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace qlgui
