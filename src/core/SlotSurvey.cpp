/*
 * Turns the device library's answers into findings, and findings into list text. SurveySlots reads
 * the presence mask once and sends each slot set in it through QuerySlot to QueryDevice; the
 * others keep the default NoDevice finding. The text functions work from a finding alone.
 */
#include "SlotSurvey.h"

#include <algorithm>

// The range test must come before the shift, which is undefined for a negative slot or one past
// the mask's width. Slot 3 tests bit 0x08.
bool SlotPresent(std::uint32_t deviceMask, int slot) {
    return slot >= 0 && slot < DeviceSlotCount && (deviceMask & (1u << slot)) != 0;
}

SlotFinding QuerySlot(int slot) {
    return QueryDevice(static_cast<TDeviceIndex>(slot));
}

SlotFinding QueryDevice(TDeviceIndex device) {
    std::uint32_t productId = 0;
    // Capacity going in, name length coming out, so it is set afresh for each query.
    std::uint32_t nameSize = NameCapacity;
    char name[NameCapacity] = {};
    const std::uint32_t result =
        QueryDeviceInfo(device, &productId, &nameSize, name, nullptr, nullptr);
    SlotFinding finding;
    if (result != 0) {
        finding.kind = SlotFinding::Kind::QueryFailed;
        finding.result = result;
        return finding;
    }
    const char *begin = name;
    // The name may come back without a terminator, so the search is bounded by the length; with no
    // NUL found, the whole clamped length is kept.
    const char *end = begin + std::min(nameSize, NameCapacity);
    finding.kind = SlotFinding::Kind::Device;
    finding.productId = productId;
    finding.name = QByteArray(begin, static_cast<qsizetype>(std::find(begin, end, '\0') - begin));
    return finding;
}

TSlotSurvey SurveySlots() {
    TSlotSurvey survey;
    const std::uint32_t deviceMask = GetDevices();
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        if (SlotPresent(deviceMask, slot))
            survey[static_cast<std::size_t>(slot)] = QuerySlot(slot);
    return survey;
}

bool SlotIsCompatible(const SlotFinding &finding) {
    return finding.kind == SlotFinding::Kind::Device && IsCompatibleProduct(finding.productId);
}

QString SlotRowText(int slot, const SlotFinding &finding) {
    return QString::number(slot) + QStringLiteral(": ") + SlotFindingText(finding);
}

QString SlotFindingText(const SlotFinding &finding) {
    switch (finding.kind) {
    case SlotFinding::Kind::NoDevice:
        return QStringLiteral("<no device at this index>");
    case SlotFinding::Kind::QueryFailed:
        return QStringLiteral("<device did not answer: error %1>").arg(finding.result);
    case SlotFinding::Kind::Device:
        break;
    }
    QString text = QString::fromLatin1(finding.name);
    if (!IsCompatibleProduct(finding.productId))
        text += QStringLiteral(" <not for this sample>");
    return text;
}
