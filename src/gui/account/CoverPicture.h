#pragma once
// The picture behind the personal centre's header: "salesImageSmall.png" in the Documents folder
// once the user chose one, else the built-in "cover.png". A new picture is written under a
// temporary name and renamed into place, so a failed write keeps the picture there was.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qlgui::CoverPicture {

QString path();
// The user's picture when logged in and one is stored, else "cover.png".
QPixmap current(bool loggedIn);
// Stores `picture` drawn into `points` (two pixels to the point, proportions not kept) as the
// cover picture. False, with the stored picture untouched, when it cannot be written.
bool replace(const QImage& picture, QSize points);

}  // namespace qlgui::CoverPicture
