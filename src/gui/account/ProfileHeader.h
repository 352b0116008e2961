#pragma once
// The personal centre's header: the cover picture in a 320 × 160 area with the avatar, the
// account name and the points over it, and a grey shadow under it. Pulling the list down past its
// top moves the picture at half the pull, so it seems to stretch with the list.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace qlgui {

class ProfileHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 160;
    static constexpr int kShadow = 2;

    explicit ProfileHeader(QWidget* parent = nullptr);

    // Logged in: the name, the points text and the avatar's address; else the guest's lines.
    void showUser(const QString& name, const QString& points, const QString& avatarUrl);
    void showGuest();
    void setCover(const QPixmap& cover);

    // How far the list is pulled down past its top, in points (0 when it is not).
    void setPull(int points);
    // Where the cover's top stands in the header, in points.
    qreal coverTop() const;

    QString firstLine() const { return first_; }
    QString secondLine() const { return second_; }
    bool showsAvatar() const { return avatarShown_; }
    const QPixmap& cover() const { return cover_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString first_, second_;
    bool avatarShown_ = false;
    QString avatarUrl_;
    QPixmap avatar_;
    QPixmap cover_;
    int pull_ = 0;
    QPoint pressed_;
};

}  // namespace qlgui
