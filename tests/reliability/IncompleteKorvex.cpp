// A device library of an older or broken build: three of the four functions, no ADC_GetScan.

#include "korvex.h"

extern "C" {

uint32_t KORVEX_CALL GetDevices(void) {
    return 1;
}

uint32_t KORVEX_CALL QueryDeviceInfo(uint32_t, uint32_t *productId, uint32_t *nameSize, char *,
                                     uint32_t *, uint32_t *) {
    if (productId)
        *productId = 0x8070;
    if (nameSize)
        *nameSize = 0;
    return 0;
}

uint32_t KORVEX_CALL DACSetBoardRange(uint32_t, uint32_t) {
    return 0;
}

} // extern "C"
