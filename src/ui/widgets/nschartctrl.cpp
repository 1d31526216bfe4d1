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
    : QWidget(parent), m_view(new QChartView(this)), m_chart(new QChart)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_view->setChart(m_chart); // the view owns the chart
    m_view->setRenderHint(QPainter::Antialiasing);
    Rebuild();
}

CNSChartCtrl::~CNSChartCtrl() = default;

void CNSChartCtrl::SetColorScheme(int scheme)
{
    static constexpr std::array<QChart::ChartTheme, 4> Themes{
        QChart::ChartThemeLight, QChart::ChartThemeBlueIcy, QChart::ChartThemeQt,
        QChart::ChartThemeBrownSand};
    if (scheme < 0 || scheme >= int(Themes.size()))
        return;
    m_chart->setTheme(Themes[size_t(scheme)]);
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
    m_values.push_back({label, value});
    Rebuild();
    return true;
}

void CNSChartCtrl::SetChartType(int type)
{
    if (type != Bar && type != Pie)
        return;
    m_type = type;
    Rebuild();
}

void CNSChartCtrl::Rebuild()
{
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis);
    if (m_type == Pie) {
        auto *pie = new QPieSeries;
        double total = 0.0;
        for (const Value &each : m_values)
            total += each.value;
        for (const Value &each : m_values) {
            QPieSlice *slice = pie->append(QStringLiteral("%1 (%2%)")
                                               .arg(each.label)
                                               .arg(each.value * 100.0 / total, 0, 'f', 1),
                                           each.value);
            slice->setLabelVisible(true);
        }
        m_chart->addSeries(pie);
        return;
    }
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
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    m_chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    auto *counts = new QValueAxis;
    counts->setRange(0.0, highest > 0.0 ? std::ceil(highest * 1.1) : 1.0);
    counts->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(counts, Qt::AlignLeft);
    bars->attachAxis(counts);
}
