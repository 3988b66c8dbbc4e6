#pragma once
// Ports picked inside this process and not yet taken by their listener. Several profiles run at once
// each probe for a free driver port; a probe alone races (two probes can find the same port free before
// either driver listens), so a picker reserves the port here until its driver listens or has failed.
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <set>

namespace zelvane::platform {

class PortReservations {
public:
    // True, and the port is reserved, when nobody in this process holds it.
    bool tryReserve(std::uint16_t port);
    void release(std::uint16_t port);
    bool isReserved(std::uint16_t port) const;

private:
    mutable std::mutex mutex_;
    std::set<std::uint16_t> ports_;
};

// The process-wide table used for driver ports.
PortReservations& driverPortReservations();

// Holds one reservation and releases it when destroyed (or at release()).
class PortReservation {
public:
    PortReservation() = default;
    PortReservation(PortReservations& table, std::uint16_t port) : table_(&table), port_(port) {}
    ~PortReservation() { release(); }
    PortReservation(PortReservation&& other) noexcept : table_(other.table_), port_(other.port_) {
        other.table_ = nullptr;
    }
    PortReservation& operator=(PortReservation&& other) noexcept {
        if (this != &other) {
            release();
            table_ = other.table_;
            port_ = other.port_;
            other.table_ = nullptr;
        }
        return *this;
    }
    PortReservation(const PortReservation&) = delete;
    PortReservation& operator=(const PortReservation&) = delete;

    void release() {
        if (table_)
            table_->release(port_);
        table_ = nullptr;
    }

private:
    PortReservations* table_ = nullptr;
    std::uint16_t port_ = 0;
};

} // namespace zelvane::platform
