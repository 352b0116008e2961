/*
 * Builds the list screen shared by the cart and the favourites, over a vector model filled from
 * the stored list, with each row drawn by StoredCourseRow. Deleting a row and each appearance of
 * the screen both go through reload(). reload() copies the stored list into the model again, adds
 * or removes the empty-list label and then calls listChanged() for subclasses. The edit button
 * switches the list's edit mode and swaps its own pictures to match.
 */
#include "mall/StoredCoursesScreen.h"

#include "kit/CentreLabel.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/StoredCourseRow.h"

#include <QLabel>

namespace qlgui {

StoredCoursesScreen::StoredCoursesScreen(const Look& look, ql::StoredCourses store, QWidget* parent)
    : NavBarScreen(look.title, QString(), std::nullopt, parent),
      store_(std::move(store)),
      look_(look),
      list_(new ListView(this)),
      model_(new VectorListModel<ql::CourseDetails>(this)) {
    list_->setModel(model_);
    list_->setItemDelegate(new StoredCourseRow(look.rowHeight, look.rowBackgrounds, list_));
    list_->setUniformItemSizes(true);
    list_->setRowAction(QStringLiteral("删除"), [this](int row) { deleteRow(row); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openCourseAt(index.row()); });
    // The model is filled here, before the edit-button test below, so that the button depends on
    // how many courses were stored when the screen was made.
    model_->replace(store_.courses());
    if (model_->rowCount() > 0) {
        edit_ = new PictureButton(QStringLiteral("edit.png"), QStringLiteral("edit_highlit.png"));
        edit_->setFixedSize(47, 31);
        // The new state comes from the list itself, so each click turns edit mode the other way.
        connect(edit_, &QAbstractButton::clicked, this, [this] { setEditing(!list_->isEditing()); });
        setRightItem(edit_);
    }
    showEmptyText();
}

void StoredCoursesScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(listRect());
    // The background picture is scaled again on every resize, to the list's new size.
    list_->setBackground(Pictures::scaled("main_00.png", list_->size()));
}

void StoredCoursesScreen::viewWillAppear() {
    NavBarScreen::viewWillAppear();
    reload();
}

void StoredCoursesScreen::reload() {
    model_->replace(store_.courses());
    showEmptyText();
    listChanged();
}

void StoredCoursesScreen::deleteRow(int row) {
    // A row outside the model, for example one from an index taken before a reload, is ignored.
    if (row < 0 || row >= model_->rowCount()) return;
    // By the course's number: the stored list may hold elements that are not rows.
    store_.remove(ql::textOf(model_->at(row).NetclassId));
    // The row is not taken out of the model; the whole store is read again, so the rows always
    // match the stored list.
    reload();
}

void StoredCoursesScreen::openCourseAt(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    if (auto* stack = navigationStack())
        stack->push(new CourseDetailsScreen(QString::fromStdString(ql::textOf(model_->at(row).NetclassId))), true);
}

void StoredCoursesScreen::setEditing(bool editing) {
    // With no edit button (the list was empty when the screen was made), edit mode cannot be
    // turned on.
    if (!edit_) return;
    list_->setEditing(editing);
    if (editing) edit_->setPictures(QStringLiteral("Done_nomal.png"), QStringLiteral("Done_highlit.png"));
    else edit_->setPictures(QStringLiteral("edit.png"), QStringLiteral("edit_highlit.png"));
}

void StoredCoursesScreen::showEmptyText() {
    if (model_->rowCount() > 0) {
        // Deleting through the QPointer sets it back to null, so a list that later becomes empty
        // gets a new label; deleting a null pointer does nothing.
        delete empty_;
    } else if (!empty_) {
        empty_ = makeCentreLabel(list_, look_.emptyText);
        empty_->show();
    }
}

}  // namespace qlgui
