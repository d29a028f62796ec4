#include <gtest/gtest.h>

#include <QApplication>

// GoogleTest's entry for tests of Qt code, which need an application object; without a display
// they run on Qt's offscreen platform, which is also what CTest sets.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
