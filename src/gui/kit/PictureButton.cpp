/*
 * Draws a QAbstractButton from named pictures that are fetched from Pictures at paint time. On
 * each paint it picks the highlighted, selected or normal picture, stretches it over the whole
 * button and centres any text on top. setPictures also gives the button an accessible name taken
 * from a fixed table of picture names, without overriding a name set elsewhere.
 */
#include "kit/PictureButton.h"

#include <QHash>
#include <QPainter>

#include "kit/Pictures.h"
#include "kit/Style.h"

namespace qlgui {

namespace {

// What the pictures of buttons that carry no text show, as a screen reader says it.
QString meaningOf(const QString& picture) {
    static const QHash<QString, QString> meanings{
        {QStringLiteral("back.png"), QStringLiteral("返回")},
        {QStringLiteral("back_market.png"), QStringLiteral("返回")},
        {QStringLiteral("classDetails_back.png"), QStringLiteral("返回")},
        {QStringLiteral("share.png"), QStringLiteral("分享")},
        {QStringLiteral("login_navRight.png"), QStringLiteral("登录")},
        {QStringLiteral("startdownload.png"), QStringLiteral("选择下载")},
        {QStringLiteral("startdownload_done.png"), QStringLiteral("完成选择下载")},
        {QStringLiteral("downloadMan.png"), QStringLiteral("下载管理")},
        {QStringLiteral("Done_nomal.png"), QStringLiteral("完成")},
        {QStringLiteral("go_on_study.png"), QStringLiteral("继续学习")},
        {QStringLiteral("edit.png"), QStringLiteral("编辑")},
        {QStringLiteral("email_yellow.png"), QStringLiteral("重新加载")},
        {QStringLiteral("paynow_h.png"), QStringLiteral("立即支付")},
        {QStringLiteral("Download.png"), QStringLiteral("离线下载")},
        {QStringLiteral("search.png"), QStringLiteral("搜索")},
        {QStringLiteral("settings.png"), QStringLiteral("设置")},
        {QStringLiteral("collection.png"), QStringLiteral("取消收藏")},
        {QStringLiteral("nocollection.png"), QStringLiteral("收藏")},
        {QStringLiteral("email_submit.png"), QStringLiteral("提交")},
    };
    // value returns an empty string for a picture not in the table, and setPictures treats that as
    // no meaning.
    return meanings.value(picture);
}

}  // namespace

PictureButton::PictureButton(const QString& normal, const QString& highlighted, QWidget* parent)
        : QAbstractButton(parent) {
    setFont(Style::font(13));
    setCursor(Qt::PointingHandCursor);
    setPictures(normal, highlighted);
}

void PictureButton::setPictures(const QString& normal, const QString& highlighted) {
    normalName_ = normal;
    highlightedName_ = highlighted;
    // The name follows the picture unless the button was given one of its own.
    if (const QString meaning = meaningOf(normal); !meaning.isEmpty() && (accessibleName().isEmpty() || namedByPicture_)) {
        setAccessibleName(meaning);
        namedByPicture_ = true;
    }
    update();
}

void PictureButton::setSelectedPicture(const QString& selected) {
    selectedName_ = selected;
    update();
}

void PictureButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void PictureButton::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

QSize PictureButton::sizeHint() const {
    // The hint is the normal picture's size in device-independent points: 88 × 60 pixels at device
    // pixel ratio 2 hints 44 × 30. Without a picture the hint is also 44 × 30.
    if (const QPixmap normal = look(normalName_); !normal.isNull()) return normal.deviceIndependentSize().toSize();
    return {44, 30};
}

// An empty name gives a null pixmap without asking Pictures.
QPixmap PictureButton::look(const QString& name) { return name.isEmpty() ? QPixmap() : Pictures::pixmap(name); }

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pictures are looked up when drawn: a look that is never shown (a pressed or selected one,
    // a hidden button) is never decoded.
    const QPixmap highlighted = isDown() ? look(highlightedName_) : QPixmap();
    QPixmap pix = look(normalName_);
    // Priority runs highlighted (while held down), then selected (setSelected or checked), then
    // normal; a missing selected picture falls back to the normal one.
    if (selected_ || isChecked()) {
        if (const QPixmap selected = look(selectedName_); !selected.isNull()) pix = selected;
    }
    if (!highlighted.isNull()) pix = highlighted;
    if (!pix.isNull()) {
        p.drawPixmap(rect(), pix);
    } else if (isDown()) {
        p.fillRect(rect(), Style::pressedShade());
    }
    if (!text().isEmpty()) {
        QColor c = textColor_;
        // Disabled text is drawn at half opacity.
        if (!isEnabled()) c.setAlphaF(0.5);
        // Text darkens on press only when no highlighted picture already shows the press;
        // darker(130) divides the colour's value by 1.3.
        if (isDown() && highlighted.isNull()) c = c.darker(130);
        p.setPen(c);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

}  // namespace qlgui
