#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QPainter;

// Charts drawn from plain numbers. Only this unit knows the chart library behind it, so the
// views hand over and read back nothing but these structures.
namespace Charts {

struct Series {
    QString name;
    QList<double> values;  // one per category
    QColor colour;         // invalid: the chart's own
};

// Bars grouped by category: one bar per series in each group.
struct Bars {
    QString title;
    QStringList categories;
    QList<Series> series;
};

// Shares of one whole, drawn as a ring. Only values above 0 make a slice.
struct Shares {
    QString title;
    QStringList labels;
    QList<double> values;
};

}  // namespace Charts

class TChartView : public QWidget {
    Q_OBJECT
public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    void showBars(const Charts::Bars& bars);
    void showShares(const Charts::Shares& shares);

    // What the chart draws at this moment, read back from the chart itself.
    Charts::Bars shownBars() const;
    Charts::Shares shownShares() const;
    QString chartTitle() const;
    // The value axis's tick labels as the chart writes them.
    QStringList valueLabels() const;

    // Where a bar (series, category) or the middle of a slice (its index in the shares shown) is
    // drawn, in this widget's coordinates; none when the chart draws no such bar or slice.
    std::optional<QPoint> barPosition(int series, int category) const;
    std::optional<QPoint> slicePosition(int index) const;

    // Draws the chart as it would look at size, scaled into target, without its title, which
    // a printed page puts above it.
    void paintChart(QPainter* painter, const QRectF& target, const QSize& size = {900, 420}) const;

signals:
    // A click on the bar of a series (its index in Bars::series) in a category (its index in
    // Bars::categories).
    void barClicked(int series, int category);
    // A click on a slice: its index in Shares::labels and Shares::values.
    void sliceClicked(int index);

private:
    void connectClicks();

    struct Chart;
    std::unique_ptr<Chart> d;
};
