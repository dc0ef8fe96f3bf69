// libkorvex.so, simulated: the four device functions over devices described by KORVEX_SIM.

#include "SimConfig.h"
#include "SimSignals.h"
#include "korvex.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The library's own failure code for an index that resolves to no present device.
constexpr std::uint32_t NoSuchDevice = 2;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The whole state of the simulated library, shared by the four device functions; the scan count
// runs across all device slots together.
struct SimState {
    sim::SimConfig config;
    std::uint64_t scans = 0; // ADC_GetScan calls so far
    // With record=<file>: one line per scan, the monotonic clock in nanoseconds as the scan
    // begins; stdio buffers the lines and the file is closed when the program exits.
    std::unique_ptr<std::FILE, FileCloser> record;
};

// Built once, on the first call into any device function, so KORVEX_SIM is read then and later
// changes to it have no effect. An unset variable gives the default device; a malformed one leaves
// config empty, with no device and no recording.
SimState &State() {
    static SimState state = [] {
        SimState initial;
        const char *text = std::getenv("KORVEX_SIM");
        if (!text) {
            initial.config = sim::DefaultConfig();
            return initial;
        }
        std::string error;
        if (auto parsed = sim::ParseSimConfig(text, error))
            initial.config = *parsed;
        else
            std::fprintf(stderr, "korvex simulator: %s; offering no device\n", error.c_str());
        if (!initial.config.recordPath.empty()) {
            // Mode w empties an existing file. When opening fails, record stays null and scans go
            // on unrecorded.
            initial.record.reset(std::fopen(initial.config.recordPath.c_str(), "w"));
            if (!initial.record)
                std::fprintf(stderr, "korvex simulator: cannot write %s\n",
                             initial.config.recordPath.c_str());
        }
        return initial;
    }();
    return state;
}

// The automatic index is replaced first, so the slot it stands for passes the same range and
// presence checks as a given one: auto=3 with slot 3 empty gives null. The result points into the
// static state and must not be freed.
const sim::SimDevice *Resolve(std::uint32_t deviceIndex) {
    const sim::SimConfig &config = State().config;
    if (deviceIndex == KORVEX_AUTO_DEVICE_INDEX) {
        if (!config.autoSlot)
            return nullptr;
        deviceIndex = static_cast<std::uint32_t>(*config.autoSlot);
    }
    if (deviceIndex >= sim::SlotCount || !config.devices[deviceIndex])
        return nullptr;
    return &*config.devices[deviceIndex];
}

} // namespace

extern "C" {

uint32_t KORVEX_CALL GetDevices(void) {
    uint32_t mask = 0;
    for (int slot = 0; slot < sim::SlotCount; ++slot)
        if (State().config.devices[slot])
            mask |= 1u << slot;
    return mask;
}

uint32_t KORVEX_CALL QueryDeviceInfo(uint32_t deviceIndex, uint32_t *productId, uint32_t *nameSize,
                                     char *name, uint32_t *dioBytes, uint32_t *counters) {
    const sim::SimDevice *device = Resolve(deviceIndex);
    if (!device)
        return NoSuchDevice;
    if (productId)
        *productId = device->productId;
    if (nameSize) {
        // nameSize brings in the room in name and takes back the length copied, with no
        // terminating zero: for the 13-character default name, 256 becomes 13 and 5 stays 5.
        const auto length =
            static_cast<uint32_t>(std::min<std::size_t>(*nameSize, device->name.size()));
        if (name)
            std::memcpy(name, device->name.data(), length);
        *nameSize = length;
    }
    if (dioBytes)
        *dioBytes = 0;
    if (counters)
        *counters = 0;
    return 0;
}

uint32_t KORVEX_CALL DACSetBoardRange(uint32_t deviceIndex, uint32_t) {
    return Resolve(deviceIndex) ? 0 : NoSuchDevice;
}

uint32_t KORVEX_CALL ADC_GetScan(uint32_t deviceIndex, uint16_t *counts) {
    SimState &state = State();
    if (state.record) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(state.record.get(), "%lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    }
    // Counted before the checks below, so calls that fail use up a scan number too. The first scan
    // is 1, which is why an errorAtScan of 0 never matches.
    const std::uint64_t scan = ++state.scans;
    if (state.config.delayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(state.config.delayMs));
    if (!Resolve(deviceIndex))
        return NoSuchDevice;
    if (scan == state.config.errorAtScan)
        return state.config.errorCode;
    if (counts) {
        // Scan 12, for example, gives 65535 on channel 0, the sine's peak, and 12 * 65535 / 38 =
        // 20695 on channel 1.
        counts[0] = sim::Channel0Count(scan);
        counts[1] = sim::Channel1Count(scan);
    }
    return 0;
}

} // extern "C"
