#pragma once

#include <QDate>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class TStringGrid;

// A printed report: a title, the period it covers and the date it was printed at the top
// of every page, then tables and drawings one after another, and the page number below.
// A table wider than the page continues on further pages with the columns that did not
// fit, its row labels repeated; a table longer than the page continues with its headings
// repeated. Columns are as wide as their widest text, so no number is ever cut.
class TPrintReport {
public:
    using Draw = std::function<void(QPainter*, const QRectF&)>;

    TPrintReport(QString title, QString period, QDate printedOn = QDate::currentDate());

    // rows[0 … headingRows - 1] are headings, the first labelColumns cells of a row its labels.
    void addTable(const QString& heading, const QList<QStringList>& rows, int headingRows = 1,
                  int labelColumns = 1);
    // A cell grid as it stands, its fixed row and column as headings and labels.
    void addGrid(const QString& heading, const TStringGrid* grid);
    // A drawing as wide as the page at the given proportions (the height may shrink to fit).
    void addDrawing(const QString& heading, const QSizeF& proportions, Draw draw);

    const QString& title() const { return title_; }
    const QString& period() const { return period_; }
    QString printedLine() const;

    // Lays the report out on the device's pages and paints it; returns the number of pages.
    int print(QPagedPaintDevice* device) const;

private:
    struct Part {
        QString heading;
        QList<QStringList> rows;
        int headingRows = 0;
        int labelColumns = 0;
        QSizeF proportions;
        Draw draw;
    };
    QString title_;
    QString period_;
    QDate printedOn_;
    QList<Part> parts_;
};
