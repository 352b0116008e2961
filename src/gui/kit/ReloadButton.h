#pragma once
// What a list shows when its first load failed: a clear button over the whole list with the
// centred bold grey "数据请求失败，点击重新加载" at (35, 180); a touch anywhere retries.

#include <QAbstractButton>

#include <functional>

namespace qlgui {

class ReloadButton : public QAbstractButton {
    Q_OBJECT
public:
    // Covers `parent` (shown at once) and follows its size.
    explicit ReloadButton(QWidget* parent);
    // The same, going away when touched and then calling `retry`.
    ReloadButton(QWidget* parent, std::function<void()> retry);

    // Hides the button and deletes it once control is back in the event loop (it may be in the
    // middle of its own click).
    void dismiss();

    static QString defaultText() { return QStringLiteral("数据请求失败，点击重新加载"); }
    // Where the text stands, in the button's coordinates.
    static QRect textRect() { return {35, 180, 240, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qlgui
