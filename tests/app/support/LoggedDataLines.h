#pragma once

#include <QString>
#include <QStringList>

// Every data line of the data logs below a logging folder, file after file,
// without their three header lines; error logs are left out.
QStringList loggedDataLines(const QString &folder);
