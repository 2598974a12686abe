#pragma once

#include <sys/resource.h>

// A disk that is full for this process while the object lives: every write
// that would make a file longer than `bytes` fails as on a full disk
// (the file-size limit, with SIGXFSZ ignored so the write just fails).
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};
