#pragma once
// A search bar: a rounded field with a magnifier on a grey strip, 44 points high. The keyboard's
// search key (Return) asks for a search with the field's text; an empty field asks nothing.

#include <QWidget>

class QLineEdit;

namespace qlgui {

class SearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit SearchBar(const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* field() const { return field_; }
    // Puts the cursor into the field, as a phone shows its keyboard.
    void beginEditing();

signals:
    void searchRequested(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRect fieldRect() const;
    QLineEdit* field_;
};

}  // namespace qlgui
