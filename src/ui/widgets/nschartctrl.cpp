/*
 * A chart widget built on Qt Charts. It keeps labelled values in m_values and rebuilds the whole
 * series from them after every change: adding, resetting, choosing a theme or choosing a type. The
 * two axes are created once and reused; pie mode hides them and bar mode uses them. The view owns
 * the chart, so this class deletes nothing itself.
 */
#include "nschartctrl.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <QValueAxis>
#include <array>
#include <cmath>

CNSChartCtrl::CNSChartCtrl(QWidget *parent)
    : QWidget(parent), m_view(new QChartView(this)), m_chart(new QChart),
      m_categories(new QBarCategoryAxis), m_counts(new QValueAxis)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_view->setChart(m_chart); // the view owns the chart, the chart its axes
    m_chart->addAxis(m_categories, Qt::AlignBottom);
    m_chart->addAxis(m_counts, Qt::AlignLeft);
    m_counts->setLabelFormat(QStringLiteral("%d"));
    m_view->setRenderHint(QPainter::Antialiasing);
    Rebuild();
}

CNSChartCtrl::~CNSChartCtrl() = default;

void CNSChartCtrl::SetColorScheme(int scheme)
{
    static constexpr std::array<QChart::ChartTheme, 4> Themes{
        QChart::ChartThemeLight, QChart::ChartThemeBlueIcy, QChart::ChartThemeQt,
        QChart::ChartThemeBrownSand};
    // A scheme outside 0 to 3 is ignored, and the current theme stays.
    if (scheme < 0 || scheme >= int(Themes.size()))
        return;
    m_chart->setTheme(Themes[size_t(scheme)]);
    // The legend is hidden again after setTheme and before Rebuild, so the chart shows no legend
    // under any theme.
    m_chart->legend()->hide();
    Rebuild();
}

void CNSChartCtrl::SetTitle(const QString &title)
{
    m_chart->setTitle(title);
}

void CNSChartCtrl::ResetChart()
{
    m_values.clear();
    Rebuild();
}

bool CNSChartCtrl::AddValue(double value, const QString &label)
{
    if (!(value > 0.0)) // also refuses a value that is not a number
        return false;
    // Only positive values are stored, so a pie's total is always above zero whenever there is a
    // slice to divide.
    m_values.push_back({label, value});
    Rebuild();
    return true;
}

void CNSChartCtrl::SetChartType(int type)
{
    // Any other number leaves the type unchanged.
    if (type != Bar && type != Pie)
        return;
    m_type = type;
    Rebuild();
}

void CNSChartCtrl::Rebuild()
{
    // Everything is rebuilt from m_values: removeAllSeries deletes the old series and the category
    // labels are cleared, while the two axes are kept.
    m_chart->removeAllSeries();
    m_categories->clear();
    const bool pie = m_type == Pie;
    m_categories->setVisible(!pie);
    m_counts->setVisible(!pie);
    if (pie) {
        auto *slices = new QPieSeries;
        double total = 0.0;
        for (const Value &each : m_values)
            total += each.value;
        for (const Value &each : m_values) {
            // Example: values 3 for "A" and 1 for "B" give a total of 4 and the slice labels "A
            // (75.0%)" and "B (25.0%)".
            const QString share = QString::number(each.value * 100.0 / total, 'f', 1);
            QPieSlice *slice
                = slices->append(QStringLiteral("%1 (%2%)").arg(each.label, share), each.value);
            slice->setLabelVisible(true);
        }
        m_chart->addSeries(slices);
        return;
    }
    // One unnamed bar set holds every value, one bar per category label, in the order the values
    // were added.
    auto *set = new QBarSet(QString());
    QStringList labels;
    double highest = 0.0;
    for (const Value &each : m_values) {
        *set << each.value;
        labels << each.label;
        highest = std::max(highest, each.value);
    }
    auto *bars = new QBarSeries;
    bars->append(set);
    bars->setLabelsVisible(true);
    m_chart->addSeries(bars);
    m_categories->append(labels);
    bars->attachAxis(m_categories);
    bars->attachAxis(m_counts);
    // Whole numbers on the count axis: up to ten steps of one, else ten equal whole steps.
    int top = std::max(1, int(std::ceil(highest * 1.1)));
    if (top > 10)
        top = (top + 9) / 10 * 10;
    m_counts->setRange(0.0, top);
    m_counts->setTickCount(std::min(top, 10) + 1);
}
