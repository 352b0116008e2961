#pragma once
// 意见反馈: the user types a free text and sends it to the school as an e-mail over SMTP. Blank
// text is not sent; a failed delivery keeps the text for another try; leaving the screen during a
// send detaches it, so no answer lands on a closed screen.

#include "kit/NavBarScreen.h"
#include "kit/ScreenRequest.h"

class QAbstractButton;

namespace qlgui {

class TextArea;

class FeedbackScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit FeedbackScreen(QWidget* parent = nullptr);

    void submit();
    bool sending() const;

    TextArea* input() const { return input_; }
    QAbstractButton* submitButton() const { return submit_; }

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    void delivered(bool ok);

    TextArea* input_;
    QAbstractButton* submit_;
    ScreenRequest delivery_;
};

}  // namespace qlgui
