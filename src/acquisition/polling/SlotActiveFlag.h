#pragma once

#include <atomic>
#include <functional>

// Whether a slot is polled: the GUI thread starts and stops a channel with it
// (release on store, acquire on the worker's load). Setting it also wakes the
// slot's worker, which may be asleep until some other slot is due, so that a
// started slot is polled at once however it was started.
class SlotActiveFlag {
public:
    bool load(std::memory_order order = std::memory_order_seq_cst) const { return flag.load(order); }
    void store(bool on, std::memory_order order = std::memory_order_seq_cst)
    {
        flag.store(on, order);
        if (on && onStart)
            onStart();
    }
    SlotActiveFlag &operator=(bool on)
    {
        store(on);
        return *this;
    }
    operator bool() const { return load(); }

    // Set once by the worker that owns the slot, before the flag is used.
    void setOnStart(std::function<void()> wakeWorker) { onStart = std::move(wakeWorker); }

private:
    std::atomic<bool> flag{false};
    std::function<void()> onStart;
};
