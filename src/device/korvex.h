/*
 * korvex.h - the four functions of the Korvex device library that adcview calls.
 *
 * The program links libkorvex.so normally; the loader binds these symbols by name at start-up,
 * so any build of the library with these four C functions (the maker's, the simulator in
 * simulator/, or a test double) drops in through the library path.
 *
 * On Windows the library is korvex.dll, bound the same way through its import library when the
 * program starts; the maker's DLL in the program's folder takes the simulator's place.
 *
 * Widths: every value is 32 bits unless stated; counts are 16 bits; names are 8-bit characters.
 * All calls come from one thread, one at a time.
 */
#ifndef KORVEX_H
#define KORVEX_H

#include <stdint.h>

/*
 * Calling convention. Windows DLLs of this kind export their functions with the standard Windows
 * convention (__stdcall), named here explicitly. Only x86-64 is built for Windows: there a single
 * convention exists, the compiler treats __stdcall as it, and the names stay undecorated. A 32-bit
 * build would have to match the maker's DLL exactly, so it is refused rather than guessed.
 */
#if defined(_WIN32)
#if !defined(_WIN64)
#error "Only 64-bit (x86-64) Windows builds are supported"
#endif
#define KORVEX_CALL __stdcall
#else
#define KORVEX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The index the library resolves to "the" device on its own (-3 read as signed). */
#define KORVEX_AUTO_DEVICE_INDEX 0xFFFFFFFDu

/* Device slots a caller surveys: bits 0 to 7 of the GetDevices mask. */
#define KORVEX_DEVICE_SLOT_COUNT 8u

/* Capacity, in characters, of the name buffer a caller hands to QueryDeviceInfo. */
#define KORVEX_NAME_CAPACITY 256u

/*
 * The most counts ADC_GetScan ever writes in one call: one per analogue input of the widest
 * configuration in the family. A caller's buffer must hold this many; only the channels it
 * shows need to be read.
 */
#define KORVEX_SCAN_MAX_COUNTS 16u

/*
 * Mask of present devices: bit i set means a device at slot i. Bits above
 * KORVEX_DEVICE_SLOT_COUNT - 1 carry no meaning for callers and must be ignored.
 */
uint32_t KORVEX_CALL GetDevices(void);

/*
 * Describes the device at deviceIndex (a slot 0 to 7, or KORVEX_AUTO_DEVICE_INDEX).
 * Returns 0 on success, any other value on failure (after which no output may be trusted).
 *
 *   productId  out     the device's product ID; may be null.
 *   nameSize   in-out  in: capacity of name in characters; out: length of the name written.
 *                      May be null (then name must be null too).
 *   name       out     the name's characters, NOT terminated; may be null.
 *   dioBytes   out     never requested by adcview: null.
 *   counters   out     never requested by adcview: null.
 *
 * A well-behaved library writes at most the capacity and returns a length no larger than it;
 * callers clamp the returned length to the capacity all the same.
 */
uint32_t KORVEX_CALL QueryDeviceInfo(uint32_t deviceIndex, uint32_t *productId, uint32_t *nameSize,
                                     char *name, uint32_t *dioBytes, uint32_t *counters);

/* Sets the analogue range of deviceIndex. adcview passes range code 2 and ignores the result. */
uint32_t KORVEX_CALL DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode);

/*
 * Reads one scan of deviceIndex's analogue inputs into counts: entry n holds channel n.
 * Writes at most KORVEX_SCAN_MAX_COUNTS entries. Returns 0 on success, else an error code;
 * after a failure counts must not be read.
 */
uint32_t KORVEX_CALL ADC_GetScan(uint32_t deviceIndex, uint16_t *counts);

#ifdef __cplusplus
}
#endif

#endif /* KORVEX_H */
