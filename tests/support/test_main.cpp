#include "common/paths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One QApplication for the whole suite, offscreen unless the caller chose a
// platform, so widget tests run without a display, and an empty program folder.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sibling programs built next to the tests would otherwise start, detached,
    // and hold the test's output open.
    QTemporaryDir program_folder;
    vestra::set_program_folder(program_folder.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
