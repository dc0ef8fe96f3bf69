/*
 * Implements the C entry points of korvex.h on top of one process-wide record: a call is first
 * appended to the call list, then answered from the fields a test has filled in. Tests and entry
 * points reach the same record through Korvex(), so without a reset() the calls and answers of one
 * case carry over into the next.
 */
#include "KorvexDouble.h"

#include "korvex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

KorvexDouble &Korvex() {
    static KorvexDouble instance;
    return instance;
}

// Assigning a fresh object restores the defaults and drops the recorded calls; references obtained
// from Korvex() stay valid, since the object itself remains in place.
void KorvexDouble::reset() {
    *this = KorvexDouble();
}

std::vector<KorvexCall> KorvexDouble::callsOf(KorvexCall::Kind kind) const {
    std::vector<KorvexCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [kind](const KorvexCall &call) { return call.kind == kind; });
    return found;
}

extern "C" {

uint32_t KORVEX_CALL GetDevices(void) {
    Korvex().calls.push_back({KorvexCall::Kind::GetDevices});
    return Korvex().deviceMask;
}

uint32_t KORVEX_CALL QueryDeviceInfo(uint32_t deviceIndex, uint32_t *productId, uint32_t *nameSize,
                                     char *name, uint32_t *dioBytes, uint32_t *counters) {
    KorvexCall call{KorvexCall::Kind::QueryDeviceInfo, deviceIndex};
    call.productIdGiven = productId != nullptr;
    call.nameSizeGiven = nameSize != nullptr;
    call.nameGiven = name != nullptr;
    call.furtherOutputsGiven = dioBytes != nullptr || counters != nullptr;
    // Read before the answer overwrites *nameSize, so the record keeps the capacity the caller
    // passed in.
    call.nameSizeIn = nameSize ? *nameSize : 0;
    Korvex().calls.push_back(call);

    const auto found = Korvex().devices.find(deviceIndex);
    // An index without a scripted answer is still recorded, then gets code 2 with its outputs
    // untouched.
    if (found == Korvex().devices.end())
        return 2;
    const DeviceAnswer &answer = found->second;
    if (answer.throws)
        throw std::runtime_error("device query blew up");
    if (answer.writesOutputs) {
        if (productId)
            *productId = answer.productId;
        if (nameSize) {
            // Never past the capacity the caller gave; the length reported back may lie.
            const auto written =
                static_cast<uint32_t>(std::min<std::size_t>(*nameSize, answer.name.size()));
            // No terminating zero is added: with a capacity of 4 and a ten-character name, 4 bytes
            // are copied and 4 is reported, unless reportedNameSize overrides it.
            if (name)
                std::memcpy(name, answer.name.data(), written);
            *nameSize = answer.reportedNameSize.value_or(written);
        }
    }
    return answer.result;
}

uint32_t KORVEX_CALL DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode) {
    KorvexCall call{KorvexCall::Kind::DACSetBoardRange, deviceIndex};
    call.rangeCode = rangeCode;
    Korvex().calls.push_back(call);
    return Korvex().rangeResult;
}

uint32_t KORVEX_CALL ADC_GetScan(uint32_t deviceIndex, uint16_t *counts) {
    Korvex().calls.push_back({KorvexCall::Kind::ADC_GetScan, deviceIndex});
    return Korvex().scan ? Korvex().scan(deviceIndex, counts) : 1;
}

} // extern "C"
