/*
 * Feeds width and height texts to ScreenshotDataValidator, first under the default locale and then
 * under a German one, with a new model and validator for each row so that no message carries over.
 */
#include "projectfixture.h"
#include "qtprinters.h"

#include "data/screenshotdatavalidator.h"

TEST(ScreenshotDataValidatorTest, WholePixelsFromOneTo4000) {
    struct Case {
        QString width, height;
        QStringList messages;
    };
    // Surrounding spaces and a plus sign are accepted, and 1 and 4000 are both allowed. 3000000000
    // does not fit a 32-bit int, so it is reported as no number, while 4001 parses and gets the
    // range message.
    const std::vector<Case> cases = {
        {"", "", {"Width is mandatory.", "Height is mandatory."}},
        {"1", "4000", {}},
        {" 640 ", "+480", {}},
        {"4001", "300", {"Width must be between 1 and 4000 pixels."}},
        {"0",
         "-1",
         {"Width must be between 1 and 4000 pixels.", "Height must be between 1 and 4000 pixels."}},
        {"12.5", "300", {"Width is not a number."}},
        {"3000000000", "1e3", {"Width is not a number.", "Height is not a number."}},
        {"200", "abc", {"Height is not a number."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.width + " x " + c.height).toStdString());
        auto screenshot = std::make_shared<ScreenshotData>();
        screenshot->setSize(SizeData(c.width, c.height));
        ScreenshotDataValidator validator(screenshot);
        EXPECT_EQ(messagesOf(validator), c.messages);
    }
    // Whole numbers read the same in every locale; a decimal comma is no number.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // In German "1.920" could be read as 1920 with a grouping point; it must be refused all the
    // same.
    const std::vector<Case> commaCases = {
        {"1920", "1080", {}},
        {"1.920", "1,5", {"Width is not a number.", "Height is not a number."}},
    };
    for (const Case& c : commaCases) {
        SCOPED_TRACE((c.width + " x " + c.height).toStdString());
        auto screenshot = std::make_shared<ScreenshotData>();
        screenshot->setSize(SizeData(c.width, c.height));
        ScreenshotDataValidator validator(screenshot);
        EXPECT_EQ(messagesOf(validator), c.messages);
    }
    // With no model there is nothing to check and the result is valid, not a crash or a
    // "mandatory" message.
    ScreenshotDataValidator empty(nullptr);
    EXPECT_EQ(messagesOf(empty), QStringList());
}
