// A fresh HOME for one test, so the documents folder starts empty.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME at a fresh folder for the life of the object, so the documents folder (and with it
// the settings file) starts empty in every test.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString Path() const { return dir_.path(); }
    QString DocumentsPath() const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
};
