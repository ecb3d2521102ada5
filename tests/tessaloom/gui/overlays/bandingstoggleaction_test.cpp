#include "tessaloom/gui/overlays/bandingstoggleaction.h"

#include "data/lensorientationdata.h"
#include "data/printdata.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
std::shared_ptr<PrintData> printWithPitch(const QString& pitch) {
    auto print = std::make_shared<PrintData>();
    print->setOpticalPitch(pitch);
    print->setHorizontalResolution("600");
    print->setWidth("8");
    print->setHeight("10");
    return print;
}
} // namespace

TEST(BandingsToggleActionTest, ChecksItsPrintAndFollowsTheLensOrientation) {
    BandingsToggleAction action;
    EXPECT_TRUE(action.isCheckable());
    EXPECT_FALSE(action.isChecked());
    EXPECT_EQ(action.iconName(), "bandings-vertical");
    EXPECT_EQ(action.toolTip(), "Show expected bandings");
    EXPECT_TRUE(action.isValid());
    EXPECT_FALSE(action.model());

    QSignalSpy changed(&action, &BandingsToggleAction::dataChanged);
    auto print = printWithPitch("60");
    action.setModel(print);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(action.model(), print);
    EXPECT_TRUE(action.isValid());

    print->setOpticalPitch("");
    EXPECT_EQ(changed.count(), 1);
    emit print->dataChanged();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(action.isValid());

    print->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(action.iconName(), "bandings-horizontal");
    print->setLensOrientation(LensOrientationData::VERTICAL);
    EXPECT_EQ(action.iconName(), "bandings-vertical");

    auto other = printWithPitch("60");
    action.setModel(other);
    const int afterRebind = changed.count();
    emit print->dataChanged();
    print->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_EQ(changed.count(), afterRebind);
    EXPECT_EQ(action.iconName(), "bandings-vertical");
}

TEST(BandingsToggleActionTest, ReportsEveryFailedCheckUnderAnEmptyTitle) {
    BandingsToggleAction action;
    auto print = printWithPitch("abc");
    print->setHorizontalResolution("");
    action.setModel(print);
    const ErrorReport report = action.getErrors();
    EXPECT_TRUE(report.title.isEmpty());
    EXPECT_EQ(report.messages, (QList<QString>{"Optical pitch is not a number.",
                                               "Horizontal resolution of the device is mandatory."}));
}
