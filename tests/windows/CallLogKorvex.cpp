// A korvex.dll that writes down every call the moment it is made, with Windows' performance
// counter, to the file KORVEX_CALL_LOG names: the tests that end adcview.exe from its frame look
// for calls after the gesture. One device, product 0x8070 at slot 0; its scans read channel 0 at
// half scale and channel 1 at full scale. With KORVEX_CALL_LOG_NO_AUTO set the automatic index
// finds no device, so the program opens its selection dialog.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "korvex.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint32_t ProductId = 0x8070;
const char Name[] = "Logged ADC";

void Log(const char *call, std::uint32_t deviceIndex) {
    static std::FILE *log = [] {
        const char *path = std::getenv("KORVEX_CALL_LOG");
        return path ? std::fopen(path, "a") : nullptr;
    }();
    if (!log)
        return;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::fprintf(log, "%lld %s %lu\n", now.QuadPart, call, static_cast<unsigned long>(deviceIndex));
    std::fflush(log); // on disk before the call returns: a program killed after it still shows it
}

bool Present(std::uint32_t deviceIndex) {
    if (deviceIndex == KORVEX_AUTO_DEVICE_INDEX)
        return std::getenv("KORVEX_CALL_LOG_NO_AUTO") == nullptr;
    return deviceIndex == 0;
}
} // namespace

extern "C" {

uint32_t KORVEX_CALL GetDevices(void) {
    Log("GetDevices", 0);
    return 1u;
}

uint32_t KORVEX_CALL QueryDeviceInfo(uint32_t deviceIndex, uint32_t *productId, uint32_t *nameSize,
                                     char *name, uint32_t *, uint32_t *) {
    Log("QueryDeviceInfo", deviceIndex);
    if (!Present(deviceIndex))
        return 1;
    if (productId)
        *productId = ProductId;
    if (nameSize) {
        const auto length = static_cast<uint32_t>(std::strlen(Name));
        const uint32_t written = length < *nameSize ? length : *nameSize;
        if (name)
            std::memcpy(name, Name, written);
        *nameSize = written;
    }
    return 0;
}

uint32_t KORVEX_CALL DACSetBoardRange(uint32_t deviceIndex, uint32_t) {
    Log("DACSetBoardRange", deviceIndex);
    return 0;
}

uint32_t KORVEX_CALL ADC_GetScan(uint32_t deviceIndex, uint16_t *counts) {
    Log("ADC_GetScan", deviceIndex);
    counts[0] = 0x8000;
    counts[1] = 0xFFFF;
    return 0;
}
}
