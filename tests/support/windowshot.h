#pragma once

#include <QString>

class QWidget;

// Saves pictures of shown windows for people to look at. The folder comes from the environment
// variable TESSALOOM_SCREENSHOT_DIR; screenshot tests skip when it is not set:
//
//     TEST(SimpleDialogScreenshot, Progress) {
//         if (!WindowShot::enabled())
//             GTEST_SKIP() << WindowShot::skipReason().toStdString();
//         ...show the window...
//         EXPECT_FALSE(WindowShot::save(dialog, "simple-dialog-40").isEmpty());
//     }
class WindowShot final {
public:
    static constexpr const char* folderVariable = "TESSALOOM_SCREENSHOT_DIR";

    static bool enabled();
    static QString skipReason();
    static QString folder();
    // Waits until the window is exposed and painted, then writes <folder>/<name>.png. Returns the
    // written path, or "" when disabled or the picture could not be written.
    static QString save(QWidget* window, const QString& name);
};
