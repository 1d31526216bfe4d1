// The vote and appointment charts must show only what was counted: a bar or slice for a count of
// 0 (or a negative one) would show a choice nobody made, and switching between bar and pie must
// not lose or change the values.
#include "ui/support/picture.h"
#include "ui/widgets/nschartctrl.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <gtest/gtest.h>

namespace {

QStringList Shown(const CNSChartCtrl &chart)
{
    QStringList shown;
    const QList<QAbstractSeries *> series = chart.View()->chart()->series();
    for (QAbstractSeries *each : series) {
        if (auto *pie = qobject_cast<QPieSeries *>(each))
            for (QPieSlice *slice : pie->slices())
                shown << QStringLiteral("%1=%2").arg(slice->label()).arg(slice->value());
        if (auto *bars = qobject_cast<QBarSeries *>(each))
            for (QBarSet *set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    shown << QString::number(set->at(i));
    }
    return shown;
}

} // namespace

TEST(NSChartCtrl, TakesOnlyValuesAboveZero)
{
    CNSChartCtrl chart;
    EXPECT_TRUE(chart.AddValue(3, "Confirm"));
    EXPECT_FALSE(chart.AddValue(0, "Cancel"));
    EXPECT_FALSE(chart.AddValue(-2, "Odd"));
    EXPECT_FALSE(chart.AddValue(std::nan(""), "Not a number"));
    EXPECT_TRUE(chart.AddValue(1, "No Resp"));
    ASSERT_EQ(chart.Values().size(), 2u);
    EXPECT_EQ(chart.Values()[1].label, "No Resp");
    EXPECT_EQ(Shown(chart), (QStringList{"3", "1"}));
    chart.ResetChart();
    EXPECT_TRUE(chart.Values().empty());
    EXPECT_TRUE(Shown(chart).isEmpty());
}

TEST(NSChartCtrl, BarAndPieShowTheSameValuesWithPieShares)
{
    CNSChartCtrl chart;
    chart.SetColorScheme(2);
    chart.SetTitle("Response Distribution");
    chart.AddValue(3, "Confirm");
    chart.AddValue(1, "Cancel");
    chart.SetChartType(CNSChartCtrl::Pie);
    EXPECT_EQ(chart.GetChartType(), CNSChartCtrl::Pie);
    EXPECT_EQ(Shown(chart), (QStringList{"Confirm (75.0%)=3", "Cancel (25.0%)=1"}));
    chart.SetChartType(7); // no such type: nothing changes
    EXPECT_EQ(chart.GetChartType(), CNSChartCtrl::Pie);
    chart.resize(400, 300);
    chart.show();
    vexa::test::SavePicture(chart, "widgets_nschart_pie.png");
    chart.SetChartType(CNSChartCtrl::Bar);
    EXPECT_EQ(Shown(chart), (QStringList{"3", "1"}));
    QApplication::processEvents(); // the chart lays its axes out on the next pass
    vexa::test::SavePicture(chart, "widgets_nschart_bar.png");
}
