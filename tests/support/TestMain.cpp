// The tests' main: the same platform, locale and scaling on every machine.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Pins platform, locale and scaling so form tests give the same results on every machine.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
