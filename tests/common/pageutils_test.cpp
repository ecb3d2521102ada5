#include "common/pageutils.h"

#include <gtest/gtest.h>

namespace {
PageLayout makeLayout(double tw, double th, double mw, double mh, double cw, double ch) {
    PageLayout page;
    page.setTotalWidth(tw);
    page.setTotalHeight(th);
    page.setMarginWidth(mw);
    page.setMarginHeight(mh);
    page.setContentWidth(cw);
    page.setContentHeight(ch);
    return page;
}

void expectLayout(const PageLayout& actual, const PageLayout& expected) {
    EXPECT_DOUBLE_EQ(actual.getTotalWidth(), expected.getTotalWidth());
    EXPECT_DOUBLE_EQ(actual.getTotalHeight(), expected.getTotalHeight());
    EXPECT_DOUBLE_EQ(actual.getMarginWidth(), expected.getMarginWidth());
    EXPECT_DOUBLE_EQ(actual.getMarginHeight(), expected.getMarginHeight());
    EXPECT_DOUBLE_EQ(actual.getContentWidth(), expected.getContentWidth());
    EXPECT_DOUBLE_EQ(actual.getContentHeight(), expected.getContentHeight());
}
} // namespace

TEST(PageUtilsTest, ConvertCases) {
    struct Case {
        const char* what;
        double width, height, marginWidth, marginHeight;
        MarginsPosition position;
        PageLayout expected;
    };
    const Case cases[] = {
        {"inside, content narrowed", 10, 8, 1, 1, MarginsPosition::INSIDE,
         makeLayout(10, 8, 1.25, 1, 7.5, 6)},
        {"inside, content lowered", 10, 8, 0.5, 2, MarginsPosition::INSIDE, makeLayout(10, 8, 2.5, 2, 5, 4)},
        {"inside, no margins", 10, 8, 0, 0, MarginsPosition::INSIDE, makeLayout(10, 8, 0, 0, 10, 8)},
        {"outside", 10, 8, 1, 0.5, MarginsPosition::OUTSIDE, makeLayout(12, 9, 1, 0.5, 10, 8)},
        {"zero width", 0, 8, 1, 1, MarginsPosition::OUTSIDE, PageLayout()},
        {"negative height", 10, -8, 1, 1, MarginsPosition::INSIDE, PageLayout()},
        // Margins that eat the whole page leave an empty content centred on it.
        {"margins wider than page", 10, 8, 6, 1, MarginsPosition::INSIDE, makeLayout(10, 8, 5, 4, 0, 0)},
        {"margins higher than page", 10, 8, 1, 5, MarginsPosition::INSIDE, makeLayout(10, 8, 5, 4, 0, 0)},
        // 100 / 5.5 * 5.5 rounds to a hair over 100: the content stays on the page.
        {"ratio that rounds past the page", 100, 5.5, 0, 0, MarginsPosition::INSIDE,
         makeLayout(100, 5.5, 0, 0, 100, 5.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageLayout page =
            PageUtils::convert(c.width, c.height, c.marginWidth, c.marginHeight, c.position);
        expectLayout(page, c.expected);
        EXPECT_GE(page.getMarginWidth(), 0);
        EXPECT_GE(page.getMarginHeight(), 0);
        EXPECT_DOUBLE_EQ(page.getTotalWidth(), page.getContentWidth() + 2 * page.getMarginWidth());
        EXPECT_DOUBLE_EQ(page.getTotalHeight(), page.getContentHeight() + 2 * page.getMarginHeight());
    }
}

TEST(PageLayoutTest, RotateSwapsEveryPair) {
    const PageLayout page = makeLayout(12, 9, 1, 0.5, 10, 8);
    EXPECT_EQ(page.rotate(), makeLayout(9, 12, 0.5, 1, 8, 10));
    EXPECT_EQ(page.rotate().rotate(), page);
    EXPECT_EQ(PageLayout(), makeLayout(0, 0, 0, 0, 0, 0));
}

TEST(PageLayoutTest, ToStringUsesShortestGeneralForm) {
    struct Case {
        PageLayout page;
        const char* expected;
    };
    const Case cases[] = {
        {makeLayout(10, 8, 1.25, 1, 7.5, 6),
         "PageLayout: {totalWidth:10, totalHeight:8, marginWidth:1.25, marginHeight:1, contentWidth:7.5, "
         "contentHeight:6}"},
        {makeLayout(1.0 / 3.0, 1234567, 0.0001, -2, 0, 100000),
         "PageLayout: {totalWidth:0.333333, totalHeight:1.23457e+06, marginWidth:0.0001, marginHeight:-2, "
         "contentWidth:0, contentHeight:100000}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.page.toString(), c.expected);
}
