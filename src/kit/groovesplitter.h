#pragma once

#include <QSplitter>

// A splitter whose bar is drawn as a groove with a small grip in its middle, so the user
// sees where to take hold of it.
class TGrooveSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TGrooveSplitter(QWidget* parent = nullptr);
    explicit TGrooveSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};
