/*
 * Draws bar and ring charts with Qt Charts and reads them back as plain structures. Showing a
 * chart clears the old series and axes, builds new ones, keeps a copy of the data and connects the
 * clicks of the new series, in that order. The read-back and position methods ask the live chart,
 * while paintChart fills a second, off-screen chart from the kept copy. Slices carry their index
 * and plain label as properties, because values not above 0 are left out and the visible label
 * gains a percentage.
 */
#include "kit/charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QPainter>
#include <QtMath>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <variant>

namespace {

// As many decimals as the ticks' spacing needs, so no two ticks read alike (0, 0.5, 1, …).
QString labelFormat(const QValueAxis& axis) {
    // A range of 0 to 2 with 5 ticks has a step of 0.5; -log10 gives 0.30, rounded up to 1
    // decimal. A step of 20 gives a negative number, clamped to 0 decimals. The small 1e-9 keeps a
    // step of 0.1 at 1 decimal should the logarithm come out a hair above 1.
    const double step = (axis.max() - axis.min()) / std::max(1, axis.tickCount() - 1);
    const int decimals = step > 0 ? std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6) : 0;
    return QStringLiteral("%.%1f").arg(decimals);
}

QString noDataText() { return QCoreApplication::translate("Charts", "（无统计数据）"); }
// A slice's label carries its percentage; its plain label is kept beside it.
const char* const kPlainLabel = "plainLabel";
// A slice's index in the shares shown: values of 0 make no slice.
const char* const kShareIndex = "shareIndex";

// A negative bar counts as a value, since it is drawn; a negative share does not.
bool hasValues(const Charts::Bars& bars) {
    for (const Charts::Series& s : bars.series)
        for (double v : s.values)
            if (v != 0) return true;
    return false;
}

bool hasValues(const Charts::Shares& shares) {
    for (double v : shares.values)
        if (v > 0) return true;
    return false;
}

// Removing the series deletes them, but removeAxis hands the axis to the caller, so it is deleted
// here.
void clearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

void fillBars(QChart* chart, const Charts::Bars& bars) {
    clearChart(chart);
    chart->setTitle(hasValues(bars) ? bars.title : bars.title + noDataText());
    auto* series = new QBarSeries;
    // Starting both at 0 keeps the bars' base line in view: values 30 and 50 give 0 to 50, and -20
    // and -5 give -20 to 0.
    double low = 0;
    double high = 0;
    for (const Charts::Series& s : bars.series) {
        auto* set = new QBarSet(s.name);
        for (double v : s.values) {
            set->append(v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (s.colour.isValid()) {
            set->setColor(s.colour);
            set->setBorderColor(s.colour.darker(120));
        }
        series->append(set);
    }
    chart->addSeries(series);

    auto* categories = new QBarCategoryAxis;
    // The names must be distinct, as the axis takes each one only once; a dropped name would shift
    // the later ones against their bars.
    categories->append(bars.categories);
    // Account names are long: slanted in full rather than cut short.
    categories->setTruncateLabels(false);
    const bool longLabels = std::any_of(bars.categories.begin(), bars.categories.end(),
                                        [](const QString& text) { return text.size() > 4; });
    if (longLabels) categories->setLabelsAngle(-30);
    chart->addAxis(categories, Qt::AlignBottom);
    // An axis can be attached only once both it and the series belong to the chart.
    series->attachAxis(categories);

    auto* values = new QValueAxis;
    // Without a value the axis still reads as an amount axis: 0 to 100.
    values->setRange(low, high > low ? high : low + 100);
    // This widens the range and may change the tick count, so the label format is worked out
    // afterwards.
    values->applyNiceNumbers();
    values->setLabelFormat(labelFormat(*values));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);

    chart->legend()->setVisible(bars.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

void fillShares(QChart* chart, const Charts::Shares& shares) {
    clearChart(chart);
    chart->setTitle(hasValues(shares) ? shares.title : shares.title + noDataText());
    auto* series = new QPieSeries;
    series->setHoleSize(0.45);
    series->setPieSize(0.8);
    for (int i = 0; i < shares.labels.size() && i < shares.values.size(); ++i) {
        // Written as a negation so that NaN is skipped as well.
        if (!(shares.values.at(i) > 0)) continue;
        QPieSlice* slice = series->append(shares.labels.at(i), shares.values.at(i));
        slice->setProperty(kPlainLabel, shares.labels.at(i));
        // Values 5, 0, 3 make two slices carrying 0 and 2, so a click on the second still names
        // the third share.
        slice->setProperty(kShareIndex, i);
    }
    // Names and percentages go in the legend: labels beside narrow slices would be cut short.
    for (QPieSlice* slice : series->slices()) {
        slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        slice->setLabelVisible(false);
    }
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
}

QChart* newChart() {
    auto* chart = new QChart;
    // paintChart renders right after filling, and an animation could be caught halfway.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont title = chart->titleFont();
    title.setBold(true);
    chart->setTitleFont(title);
    return chart;
}

}  // namespace

struct TChartView::Chart {
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    // Holds nothing until the first chart is shown; paintChart then draws an empty one.
    std::variant<std::monostate, Charts::Bars, Charts::Shares> shown;
};

TChartView::TChartView(QWidget* parent) : QWidget(parent), d(std::make_unique<Chart>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->chart = newChart();
    // The view takes ownership of the chart and this widget owns the view, so Chart deletes
    // neither pointer.
    d->view = new QChartView(d->chart, this);
    d->view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(d->view);
}

// Defined here because the unique_ptr needs the complete Chart type to delete it.
TChartView::~TChartView() = default;

void TChartView::showBars(const Charts::Bars& bars) {
    fillBars(d->chart, bars);
    d->shown = bars;
    connectClicks();
}

void TChartView::showShares(const Charts::Shares& shares) {
    fillShares(d->chart, shares);
    d->shown = shares;
    connectClicks();
}

void TChartView::connectClicks() {
    // The series are made anew for every chart shown, and their connections go with them.
    for (QAbstractSeries* series : d->chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            connect(bars, &QBarSeries::clicked, this, [this, bars](int category, QBarSet* set) {
                // fillBars adds the sets in the order of Bars::series, so the position of the set
                // is the index of the series.
                emit barClicked(int(bars->barSets().indexOf(set)), category);
            });
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            connect(pie, &QPieSeries::clicked, this,
                    [this](QPieSlice* slice) { emit sliceClicked(slice->property(kShareIndex).toInt()); });
    }
}

std::optional<QPoint> TChartView::barPosition(int series, int category) const {
    for (QAbstractSeries* shown : d->chart->series()) {
        auto* bars = qobject_cast<QBarSeries*>(shown);
        if (!bars || series < 0 || series >= bars->count() || category < 0 || category >= bars->barSets().at(series)->count())
            continue;
        // The bars of a category stand side by side across its width, centred on it.
        const qreal groupWidth = bars->barWidth(), barWidth = groupWidth / bars->count();
        // Category n is centred on x = n. With a group width of 0.5 and two series, each bar is
        // 0.25 wide, and series 1 in category 3 is centred at 3 - 0.25 + 0.25 * 1.5 = 3.125.
        const qreal x = category - groupWidth / 2 + barWidth * (series + 0.5);
        // Half the value is the middle of the bar's height, for negative bars too.
        const QPointF middle = d->chart->mapToPosition(QPointF(x, bars->barSets().at(series)->at(category) / 2), bars);
        return d->view->mapTo(this, d->view->mapFromScene(d->chart->mapToScene(middle)));
    }
    return std::nullopt;
}

std::optional<QPoint> TChartView::slicePosition(int index) const {
    for (QAbstractSeries* shown : d->chart->series()) {
        auto* pie = qobject_cast<QPieSeries*>(shown);
        if (!pie) continue;
        for (QPieSlice* slice : pie->slices()) {
            if (slice->property(kShareIndex).toInt() != index) continue;
            // Angles run clockwise from twelve o'clock; the ring lies between the hole and the pie's edge.
            const QRectF area = d->chart->plotArea();
            // Halfway between the hole and the outer edge. For a plot area 400 wide and high, the
            // sizes 0.45 and 0.8 put the edges at 90 and 160 and the radius at 125.
            const qreal radius = std::min(area.width(), area.height()) / 2 * (pie->holeSize() + pie->pieSize()) / 2;
            const qreal angle = qDegreesToRadians(slice->startAngle() + slice->angleSpan() / 2);
            const QPointF centre(area.left() + area.width() * pie->horizontalPosition(),
                                 area.top() + area.height() * pie->verticalPosition());
            // The y axis points down, hence the minus. A slice from 0 to 180 degrees has its
            // middle at 90, directly right of the centre.
            const QPointF middle = centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
            return d->view->mapTo(this, d->view->mapFromScene(d->chart->mapToScene(middle)));
        }
    }
    return std::nullopt;
}

// The result can differ from what showBars was given: the title includes the no-data note, and a
// series without a colour comes back with the one the chart gave it.
Charts::Bars TChartView::shownBars() const {
    Charts::Bars bars;
    bars.title = d->chart->title();
    for (QAbstractSeries* series : d->chart->series()) {
        auto* barSeries = qobject_cast<QBarSeries*>(series);
        if (!barSeries) continue;
        for (QBarSet* set : barSeries->barSets()) {
            Charts::Series s{set->label(), {}, set->color()};
            for (int i = 0; i < set->count(); ++i) s.values << set->at(i);
            bars.series << s;
        }
    }
    for (QAbstractAxis* axis : d->chart->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) bars.categories = categories->categories();
    return bars;
}

// Shares that made no slice are missing here, so positions in these lists can differ from the
// indexes sliceClicked and slicePosition use.
Charts::Shares TChartView::shownShares() const {
    Charts::Shares shares;
    shares.title = d->chart->title();
    for (QAbstractSeries* series : d->chart->series()) {
        auto* pie = qobject_cast<QPieSeries*>(series);
        if (!pie) continue;
        for (QPieSlice* slice : pie->slices()) {
            shares.labels << slice->property(kPlainLabel).toString();
            shares.values << slice->value();
        }
    }
    return shares;
}

QString TChartView::chartTitle() const { return d->chart->title(); }

QStringList TChartView::valueLabels() const {
    QStringList labels;
    for (QAbstractAxis* axis : d->chart->axes(Qt::Vertical)) {
        const auto* values = qobject_cast<const QValueAxis*>(axis);
        // Fewer than two ticks have no spacing, and the division below would fail.
        if (!values || values->tickCount() < 2) continue;
        // Ticks lie evenly from the minimum to the maximum, both included: 0 to 100 with 5 ticks
        // gives 0, 25, 50, 75 and 100.
        const double step = (values->max() - values->min()) / (values->tickCount() - 1);
        for (int i = 0; i < values->tickCount(); ++i)
            labels << QString::asprintf(values->labelFormat().toLatin1().constData(), values->min() + i * step);
    }
    return labels;
}

void TChartView::paintChart(QPainter* painter, const QRectF& target, const QSize& size) const {
    // A copy of the chart at the size asked for, laid out off screen, so the printout does
    // not depend on how large the chart happens to be on screen, or whether it is shown.
    QChartView copy(newChart());
    // Must be set before show(), which is needed for a proper layout but would otherwise open a
    // window.
    copy.setAttribute(Qt::WA_DontShowOnScreen);
    copy.setRenderHint(QPainter::Antialiasing);
    copy.setFrameShape(QFrame::NoFrame);
    copy.resize(size);
    if (const auto* bars = std::get_if<Charts::Bars>(&d->shown)) fillBars(copy.chart(), *bars);
    if (const auto* shares = std::get_if<Charts::Shares>(&d->shown)) fillShares(copy.chart(), *shares);
    // Done after the filling, which sets the title.
    copy.chart()->setTitle(QString());
    copy.show();
    copy.chart()->resize(QSizeF(size));
    // Lays the chart out at once instead of waiting for the event loop, so the rendering below
    // sees the final geometry.
    copy.chart()->layout()->activate();
    copy.scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    // The proportions are kept: 900 by 420 drawn into 1800 by 1000 is doubled to 1800 by 840, and
    // the rest of the target stays empty.
    copy.scene()->render(painter, target, QRectF(QPointF(0, 0), QSizeF(size)));
}
