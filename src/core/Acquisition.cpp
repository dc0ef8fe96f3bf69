/*
 * Wraps the device library's calls. TakeScan fills a raw buffer and passes it with the result code
 * to ReadingFromScan, which touches no device itself.
 */
#include "Acquisition.h"

bool AutomaticDeviceAccepted() {
    std::uint32_t productId = 0;
    const std::uint32_t result =
        QueryDeviceInfo(AutoDeviceIndex, &productId, nullptr, nullptr, nullptr, nullptr);
    return result == 0 && IsCompatibleProduct(productId);
}

void SetBoardRange(TDeviceIndex device) {
    DACSetBoardRange(device, BoardRangeCode);
}

TReading ReadingFromScan(std::uint32_t result,
                         const std::array<std::uint16_t, ScanMaxCounts> &counts) {
    TReading reading;
    reading.error = result;
    // After a failed scan the buffer is ignored and the counts keep the zeros TReading starts
    // with. Only the first ChannelCount entries are ever copied.
    if (result == 0)
        for (int channel = 0; channel < ChannelCount; ++channel)
            reading.counts[static_cast<std::size_t>(channel)] =
                counts[static_cast<std::size_t>(channel)];
    return reading;
}

TReading TakeScan(TDeviceIndex device) {
    std::array<std::uint16_t, ScanMaxCounts> counts{};
    const std::uint32_t result = ADC_GetScan(device, counts.data());
    return ReadingFromScan(result, counts);
}
