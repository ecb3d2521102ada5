/*
 * Checks how the text fields of a print turn into a page layout in numbers. Each table row fills a
 * PrintData, converts it and compares total size, margins and content with a tolerance of 1e-12,
 * since the expected values are themselves rounded doubles.
 */
#include "data/layoututils.h"
#include "data/printdata.h"

#include <gtest/gtest.h>

TEST(LayoutUtilsTest, ConvertsPrintTextsToPageLayout) {
    struct Case {
        const char* name;
        QString width, height, marginWidth, marginHeight;
        const MarginsPositionData* position;
        // Each pair holds the width first, then the height.
        double total[2], margin[2], content[2];
    };
    // Inside margins shrink the content and keep the page's proportions: 10 x 8 with margins of 1
    // leaves 8 x 6, the height limits, so the content is 6 x 10 / 8 = 7.5 wide and the side
    // margins grow to (10 - 7.5) / 2 = 1.25. Outside margins add to the page: 8.5 + 2 x 0.5 = 9.5.
    // An unreadable size zeroes the whole layout, an unreadable margin counts as 0.
    const std::vector<Case> cases = {
        {"inside", "10", "8", "1", "1", &MarginsPositionData::INSIDE, {10, 8}, {1.25, 1}, {7.5, 6}},
        {"letter inside",
         "8.5",
         "11",
         "0.5",
         "0.5",
         &MarginsPositionData::INSIDE,
         {8.5, 11},
         {0.5, 0.5 + (10 - 7.5 * 11 / 8.5) / 2},
         {7.5, 7.5 * 11 / 8.5}},
        {"outside",
         "8.5",
         "11",
         "0.5",
         "0.5",
         &MarginsPositionData::OUTSIDE,
         {9.5, 12},
         {0.5, 0.5},
         {8.5, 11}},
        {"no margins", "10", "8", "", "", &MarginsPositionData::INSIDE, {10, 8}, {0, 0}, {10, 8}},
        {"blanks around",
         " 10 ",
         "8\t",
         " 1",
         "1 ",
         &MarginsPositionData::INSIDE,
         {10, 8},
         {1.25, 1},
         {7.5, 6}},
        {"decimal comma", "8,5", "11", "", "", &MarginsPositionData::INSIDE, {0, 0}, {0, 0}, {0, 0}},
        {"empty size", "", "", "1", "1", &MarginsPositionData::OUTSIDE, {0, 0}, {0, 0}, {0, 0}},
        {"not finite", "inf", "8", "", "", &MarginsPositionData::INSIDE, {0, 0}, {0, 0}, {0, 0}},
        {"margin nan", "10", "8", "nan", "", &MarginsPositionData::OUTSIDE, {10, 8}, {0, 0}, {10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintData print;
        print.setWidth(c.width);
        print.setHeight(c.height);
        print.setMarginWidth(c.marginWidth);
        print.setMarginHeight(c.marginHeight);
        print.setMarginsPosition(*c.position);
        const PageLayout layout = LayoutUtils::convert(print);
        EXPECT_NEAR(layout.getTotalWidth(), c.total[0], 1e-12);
        EXPECT_NEAR(layout.getTotalHeight(), c.total[1], 1e-12);
        EXPECT_NEAR(layout.getMarginWidth(), c.margin[0], 1e-12);
        EXPECT_NEAR(layout.getMarginHeight(), c.margin[1], 1e-12);
        EXPECT_NEAR(layout.getContentWidth(), c.content[0], 1e-12);
        EXPECT_NEAR(layout.getContentHeight(), c.content[1], 1e-12);
    }
}
