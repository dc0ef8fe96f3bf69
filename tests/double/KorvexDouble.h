// A libkorvex.so for tests: every answer scripted, every call recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct KorvexCall {
    enum class Kind { GetDevices, QueryDeviceInfo, DACSetBoardRange, ADC_GetScan };
    Kind kind;
    std::uint32_t deviceIndex = 0;
    std::uint32_t rangeCode = 0; // DACSetBoardRange
    bool productIdGiven = false; // QueryDeviceInfo: which outputs were passed (not null)
    bool nameSizeGiven = false;
    bool nameGiven = false;
    bool furtherOutputsGiven = false; // either of the two never-requested outputs
    std::uint32_t nameSizeIn = 0;
};

// How QueryDeviceInfo answers for one device index.
struct DeviceAnswer {
    std::uint32_t result = 0;
    std::uint32_t productId = 0;
    std::string name;
    // The length reported back; by default the number of characters written.
    std::optional<std::uint32_t> reportedNameSize;
    // A failing library may leave its outputs as they were.
    bool writesOutputs = true;
    // Fails in a way the program cannot expect: throws instead of answering.
    bool throws = false;
};

struct KorvexDouble {
    std::uint32_t deviceMask = 0;
    std::map<std::uint32_t, DeviceAnswer> devices; // by device index, AutoDeviceIndex included
    std::uint32_t rangeResult = 0;
    // Answers ADC_GetScan; by default a failure (code 1) so that unscripted scans show.
    std::function<std::uint32_t(std::uint32_t deviceIndex, std::uint16_t *counts)> scan;
    std::vector<KorvexCall> calls;

    void reset();
    std::vector<KorvexCall> callsOf(KorvexCall::Kind kind) const;
};

KorvexDouble &Korvex();
