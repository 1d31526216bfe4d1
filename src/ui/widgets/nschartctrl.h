#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QValueAxis;

// A chart of labelled counts, drawn as bars or as a pie (over Qt Charts): the vote result and the
// appointment response windows show their counts in it. Only values above 0 are taken; a 0 or a
// negative value is refused and leaves the chart as it was, so an option nobody chose has no bar
// and no slice. A pie slice shows its label and its share in percent.
class CNSChartCtrl : public QWidget
{
    Q_OBJECT
public:
    enum ChartType
    {
        Bar = 1,
        Pie = 2
    };
    struct Value
    {
        QString label;
        double value = 0.0;
    };

    explicit CNSChartCtrl(QWidget *parent = nullptr);
    ~CNSChartCtrl() override;

    // The colours of the bars and slices: 0 to 3 pick one of four palettes; others are ignored.
    void SetColorScheme(int scheme);
    void SetTitle(const QString &title);
    // Removes every value.
    void ResetChart();
    // Adds a bar or slice at the end and redraws; false, and nothing changes, for a value of 0 or
    // less.
    bool AddValue(double value, const QString &label);
    // Bar or Pie; any other number is ignored. The values stay.
    void SetChartType(int type);
    int GetChartType() const { return m_type; }

    const std::vector<Value> &Values() const { return m_values; }
    QChartView *View() const { return m_view; }

private:
    void Rebuild();

    QChartView *m_view;
    QChart *m_chart;
    QBarCategoryAxis *m_categories; // the bars' axes, kept for the chart's life
    QValueAxis *m_counts;
    std::vector<Value> m_values;
    int m_type = Bar;
};
