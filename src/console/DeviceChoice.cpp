/*
 * Turns a slot option into the device to log, or into the reason there is none, and builds the
 * lines of the slot list. ChooseDevice leaves device empty on each failing path and fills text on
 * every path, so a caller can test the one and print the other. Its refusal and the list both
 * describe the automatic device through AutomaticDeviceText.
 */
#include "DeviceChoice.h"

#include "core/Acquisition.h"
#include "core/SlotSurvey.h"

namespace {
QString AutomaticDeviceText() {
    const SlotFinding finding = QueryDevice(AutoDeviceIndex);
    if (finding.kind != SlotFinding::Kind::Device)
        return QStringLiteral("<none: error %1>").arg(finding.result);
    return SlotFindingText(finding);
}
} // namespace

TDeviceChoice ChooseDevice(const std::optional<int> &slot) {
    TDeviceChoice choice;
    if (!slot) {
        if (!AutomaticDeviceAccepted()) {
            choice.text = QStringLiteral("no compatible automatic device (it is %1); see --list "
                                         "and --slot")
                              .arg(AutomaticDeviceText());
            return choice;
        }
        choice.device = AutoDeviceIndex;
        choice.finding = QueryDevice(AutoDeviceIndex);
        choice.text =
            QStringLiteral("the automatic device (%1)").arg(SlotFindingText(choice.finding));
        return choice;
    }
    // A slot absent from GetDevices() is not queried: the default finding goes through the same
    // compatibility check and into the message.
    SlotFinding finding;
    if (SlotPresent(GetDevices(), *slot))
        finding = QuerySlot(*slot);
    if (!SlotIsCompatible(finding)) {
        choice.text =
            QStringLiteral("--slot %1: the slot holds %2").arg(*slot).arg(SlotFindingText(finding));
        return choice;
    }
    choice.device = static_cast<TDeviceIndex>(*slot);
    choice.finding = finding;
    choice.text = QStringLiteral("slot %1 (%2)").arg(*slot).arg(SlotFindingText(finding));
    return choice;
}

QStringList DeviceListLines() {
    QStringList lines;
    const TSlotSurvey survey = SurveySlots();
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        lines << SlotRowText(slot, survey[static_cast<std::size_t>(slot)]);
    lines << QStringLiteral("automatic device: ") + AutomaticDeviceText();
    return lines;
}
