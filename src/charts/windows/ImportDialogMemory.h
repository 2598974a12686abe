#pragma once

#include <QString>

// The folder and the file type the Import dialog was last used with, kept in the
// program's settings so that the next Import, also after a restart, opens there.
struct ImportDialogMemory {
    QString folder;
    QString nameFilter;

    // What was kept; empty texts when nothing was.
    static ImportDialogMemory recalled();
    void keep() const;
};
