// A fresh HOME for one test, so the documents folder starts empty.
#include "TempHome.h"

#include <QDir>
#include <QStandardPaths>

TempHome::TempHome() : oldHome_(qgetenv("HOME")) {
    qputenv("HOME", dir_.path().toUtf8());
    QDir(dir_.path()).mkpath("Documents");
}

TempHome::~TempHome() {
    qputenv("HOME", oldHome_);
}

QString TempHome::DocumentsPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
