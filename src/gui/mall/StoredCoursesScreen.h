#pragma once
// What the cart and the favourites have in common: the stored courses of one list, a row each,
// read afresh whenever the screen comes into view. Edit mode and a sideways swipe delete a row,
// which removes that course (by its number) from the stored list; a tap opens the course. The
// edit button is there when the list had courses as the screen was made.

#include "api/Records.h"
#include "kit/NavBarScreen.h"
#include "kit/VectorListModel.h"
#include "mall/StoredCourses.h"

#include <QLabel>
#include <QPointer>

namespace qlgui {

class ListView;
class PictureButton;

class StoredCoursesScreen : public NavBarScreen {
    Q_OBJECT
public:
    struct Look {
        QString title;
        QString emptyText;  // what the list says when it has no courses
        int rowHeight;
        QStringList rowBackgrounds;
    };
    StoredCoursesScreen(const Look& look, ql::StoredCourses store, QWidget* parent = nullptr);

    // Reads the stored list again into the rows.
    void reload();
    void deleteRow(int row);
    void openCourseAt(int row);
    void setEditing(bool editing);

    const std::vector<ql::CourseDetails>& courses() const { return model_->items(); }
    ListView* listView() const { return list_; }
    PictureButton* editButton() const { return edit_; }
    // The empty list's text, while the list is empty.
    QLabel* emptyLabel() const { return empty_; }

    void viewWillAppear() override;

protected:
    // The rows changed (read again or one deleted).
    virtual void listChanged() {}
    void resizeEvent(QResizeEvent*) override;
    // Where the list lies in the screen.
    virtual QRect listRect() const { return rect(); }

    ql::StoredCourses store_;

private:
    void showEmptyText();

    Look look_;
    ListView* list_;
    VectorListModel<ql::CourseDetails>* model_;
    PictureButton* edit_ = nullptr;
    QPointer<QLabel> empty_;
};

}  // namespace qlgui
