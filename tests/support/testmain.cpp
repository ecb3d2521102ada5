#include "support/testenvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef TESSALOOM_TEST_GUI
#include "support/modalhelper.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv) {
    TestEnvironment::isolateUserFolders();
    // scripts/inroot passes the variable through even when it is empty.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); !platform || !*platform)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName("Marrowfield");
    TestApplication::setApplicationName("Tessaloom");
#ifdef TESSALOOM_TEST_GUI
    ModalHelper::guardForgottenWindows();
#endif
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
