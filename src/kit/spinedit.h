#pragma once

#include <QAbstractSpinBox>

// A spin edit obeying the spin rule: whole numbers; the user cannot type or delete, only step
// with the spin buttons, Up/Down, PageUp/PageDown (by PageSize) and the mouse wheel. After
// each step and on losing the focus the value is brought into Min..Max, unless Min == Max.
// Text written by the program bypasses the range. Every change of the text emits changed().
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Min() const { return min_; }
    void setMin(int min) { min_ = min; }
    int Max() const { return max_; }
    void setMax(int max) { max_ = max; }

    int Increment = 1;
    int PageSize = 10;

    // The number the text shows; 0 for a text that is none.
    int Value() const;
    void setValue(int value);

    QString text() const;
    void setText(const QString& text);

    void stepBy(int steps) override;

signals:
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void stepTo(qint64 value);
    qint64 clamped(qint64 value) const;

    int min_ = 0;
    int max_ = 0;
};
