/*
 * Each call locks the mutex, so concurrent pickers see one consistent set of ports.
 */
#include "platform/port_reservation.h"

namespace zelvane::platform {

bool PortReservations::tryReserve(std::uint16_t port) {
    std::lock_guard lock(mutex_);
    // insert's second is false when the port is already held, so a duplicate reservation fails.
    return ports_.insert(port).second;
}

void PortReservations::release(std::uint16_t port) {
    std::lock_guard lock(mutex_);
    ports_.erase(port);
}

bool PortReservations::isReserved(std::uint16_t port) const {
    std::lock_guard lock(mutex_);
    return ports_.count(port) != 0;
}

PortReservations& driverPortReservations() {
    // One table per process, built on first use.
    static PortReservations table;
    return table;
}

} // namespace zelvane::platform
